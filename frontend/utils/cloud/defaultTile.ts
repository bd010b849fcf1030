// The built-in tile picture of a facility without an image of its own.
export const defaultTileUrl: string = new URL("../../assets/default_tile.png", import.meta.url).href;
