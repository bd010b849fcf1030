// Text written into style rules. Addresses of cached files can hold spaces, quotes or parentheses,
// which end an unquoted url(...) early; quoting and escaping keeps any address whole.

/** A CSS string literal: double-quoted, with quotes, backslashes and line breaks escaped. */
export const cssString = (text: string) =>
  `"${text.replace(/["\\\n\r\f]/g, (c) => `\\${c.charCodeAt(0).toString(16)} `)}"`;

/** `url("…")` for an address, safe for background-image and src descriptors alike. */
export const cssUrl = (address: string) => `url(${cssString(address)})`;
