// The kit's top-level component module.
export * from "./kit";
