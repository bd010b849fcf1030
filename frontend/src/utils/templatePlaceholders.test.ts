import { describe, expect, it } from "vitest";
import type { IContent } from "@/types/common";
import { fillPlaceholders } from "./templatePlaceholders";

const snippet = (id: string, value: IContent["value"]) => ({ id, value }) as IContent;
const snippets = [snippet("hours", { en: "9 to 5", es: "de 9 a 5" }), snippet("money", { en: "costs $& and $1" }), snippet("es-only", { es: "hola" } as never)];

describe("fillPlaceholders", () => {
  it.each([
    ["no placeholder", "Open daily", "Open daily"],
    ["an existing and a missing snippet", "Hours: {{content|hours}}; {{content|gone}} end", "Hours: 9 to 5;  end"],
    ["two on one line", "{{content|hours}}/{{content|hours}}", "9 to 5/9 to 5"],
    ["one per line", "a {{content|hours}}\nb {{content|hours}}", "a 9 to 5\nb 9 to 5"],
    ["an unclosed placeholder stays", "a {{content|hours", "a {{content|hours"],
    ["a placeholder does not run over a line break", "a {{content|\nhours}} b", "a {{content|\nhours}} b"],
    ["the nearest closing braces end it", "{{content|hours}} x }}", "9 to 5 x }}"],
    ["other types become empty", "[{{media|m1}}]", "[]"],
    ["empty braces become empty", "[{{}}]", "[]"],
    ["a snippet without the language's text becomes empty", "[{{content|es-only}}]", "[]"],
    ["a snippet's text is not filled again, nor read as a pattern", "{{content|money}}", "costs $& and $1"],
  ])("%s", (_, en, expected) => {
    expect(fillPlaceholders({ en }, "en", snippets)).toBe(expected);
  });

  it.each([
    ["no text", undefined],
    ["a text without the language", { es: "hola" }],
    ["a text that is no record", "plain" as never],
    ["a language entry that is no text", { en: 7 } as never],
  ])("%s gives the empty text", (_, text) => {
    expect(fillPlaceholders(text as never, "en", snippets)).toBe("");
  });

  it("fills a snippet that is not filled again even when it holds a placeholder", () => {
    expect(fillPlaceholders({ en: "{{content|nest}}" }, "en", [snippet("nest", { en: "{{content|hours}}" })])).toBe("{{content|hours}}");
  });
});
