// The built-in tile picture of a facility without an image of its own.
import defaultTile from "@/assets/default_tile.png";

export const defaultTileUrl: string = defaultTile;
