import { defineConfig, mergeConfig } from "vite";
import base from "../../vite.config.ts";

// The kiosk's build with the scene page as the kiosk page's script (see scenePage.tsx).
export default mergeConfig(base, defineConfig({
  plugins: [{
    name: "veltrano-scene-page",
    transformIndexHtml: {
      order: "pre",
      handler: (html, context) =>
        context.path.startsWith("/tool-header/") ? html : html.replace("/src/main.tsx", "/tests/realhost/scenePage.tsx"),
    },
  }],
}));
