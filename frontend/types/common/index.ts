export * from "./sharedTypes";
export * from "./permission";
export * from "./template";
export * from "./documents";
export * from "./collections";
export * from "./leadTypes";
export * from "./cloud";
