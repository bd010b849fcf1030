// The texts of a delete confirmed by typing. Instruction, placeholder and check all use the
// label exactly as it must be typed, so the person is never asked for one spelling and
// checked against another.

export function getDeleteInstruction(buttonLabel: string): string {
  return `If you are sure type "${buttonLabel.trim()}" below.`;
}

export function getDeletePlaceholder(buttonLabel: string): string {
  return `Type ${buttonLabel.trim()}`;
}

/** True when the typed text, trimmed, equals the label, trimmed, and is not empty (case counts). */
export function isDeleteConfirmed(typed: string, buttonLabel: string): boolean {
  const expected = buttonLabel.trim();
  return expected !== "" && typed.trim() === expected;
}
