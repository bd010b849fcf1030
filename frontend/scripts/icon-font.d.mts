export function usedIconGlyphs(frontendDir: string): string[];
export function iconFontSubset(frontendDir: string, fullFont: string, glyphs: string[]): Buffer;
