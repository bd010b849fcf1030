import { describe, expect, it } from "vitest";
import { getDeleteInstruction, getDeletePlaceholder, isDeleteConfirmed } from "./deleteConfirm";

describe("delete confirmation", () => {
  it.each([
    ["the label itself", "Delete", "Delete", true],
    ["spaces around it", "  Delete ", "Delete", true],
    ["lower case", "delete", "Delete", false],
    ["nothing typed", "", "Delete", false],
    ["a label of spaces never matches", "  ", "  ", false],
    ["label with spaces around it", "Remove all", " Remove all ", true],
    ["a prefix", "Remove", "Remove all", false],
  ])("%s", (_name, typed, label, expected) => {
    expect(isDeleteConfirmed(typed, label)).toBe(expected);
  });

  it.each([
    ["Delete", 'If you are sure type "Delete" below.', "Type Delete"],
    ["remove workspace", 'If you are sure type "remove workspace" below.', "Type remove workspace"],
  ])("label %s asks for exactly what it checks", (label, instruction, placeholder) => {
    expect(getDeleteInstruction(label)).toBe(instruction);
    expect(getDeletePlaceholder(label)).toBe(placeholder);
  });
});
