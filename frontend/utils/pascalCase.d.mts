/** "africa-middle-east" gives "AfricaMiddleEast", "badge-2" gives "Badge2"; a hyphen not followed by a word character stays. */
export function toPascalCase(text: string): string;
