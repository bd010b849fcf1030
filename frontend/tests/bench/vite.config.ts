import { defineConfig, mergeConfig } from "vite";
import base from "../../vite.config.ts";

// The kiosk's build with the paint benchmark as the kiosk page's script (see resultPaint.tsx).
export default mergeConfig(base, defineConfig({
  plugins: [{
    name: "veltrano-bench-page",
    transformIndexHtml: {
      order: "pre",
      handler: (html, context) =>
        context.path.startsWith("/tool-header/") ? html : html.replace("/src/main.tsx", "/tests/bench/resultPaint.tsx"),
    },
  }],
}));
