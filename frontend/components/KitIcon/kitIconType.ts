import keys from "./kitIconKeys.json";

/** The key of an illustration drawing, as content documents carry it. */
export type KitIconType = (typeof keys)[number] | (string & {});
