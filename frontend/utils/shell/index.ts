// The front end's shell client: the only module that talks to the host's bridge.
export * from "./types";
export {
  convertFileSrc, getCurrentWebviewLabel, getCurrentWindowLabel, getShellBridge, invoke, hasShellBridge, setShellBridge,
} from "./bridge";
export * from "./operations";
