// Shared helpers for browser tests: a static server on loopback over a built folder and
// Debian's Chromium driven by playwright-core (never a downloaded browser).
import { createServer, type Server } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { extname, join, normalize } from "node:path";
import { execFileSync } from "node:child_process";
import { tmpdir } from "node:os";
import { chromium, type Browser } from "playwright-core";

const types: Record<string, string> = {
  ".html": "text/html", ".js": "text/javascript", ".mjs": "text/javascript", ".css": "text/css",
  ".svg": "image/svg+xml", ".png": "image/png", ".json": "application/json", ".ttf": "font/ttf",
  ".woff2": "font/woff2", ".mp4": "video/mp4", ".pdf": "application/pdf", ".jpg": "image/jpeg",
};

export async function serveFolder(root: string): Promise<{ url: string; close: () => Promise<void> }> {
  const server: Server = createServer(async (req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url ?? "/", "http://x").pathname));
    let file = join(root, path);
    try {
      if ((await stat(file)).isDirectory()) file = join(file, "index.html");
      const body = await readFile(file);
      res.writeHead(200, { "content-type": types[extname(file)] ?? "application/octet-stream" });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise<void>((ok) => server.listen(0, "127.0.0.1", ok));
  const port = (server.address() as { port: number }).port;
  return { url: `http://127.0.0.1:${port}`, close: () => new Promise((ok) => server.close(() => ok())) };
}

export async function launchChromium(): Promise<Browser> {
  return chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: [
      "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
    ],
  });
}

let galleryDir: string | undefined;
/** Builds the kit gallery once per test process, into a folder of that process's own. */
export function buildGallery(frontendDir: string): string {
  if (!galleryDir) {
    const outDir = join(tmpdir(), `veltrano-gallery-${process.pid}`);
    execFileSync("npx", ["vite", "build", "--config", "vite.gallery.config.ts", "--logLevel", "error", "--outDir", outDir, "--emptyOutDir"], {
      cwd: frontendDir, stdio: "inherit",
    });
    galleryDir = outDir;
  }
  return galleryDir;
}

export type GallerySession = { url: string; browser: Browser; close: () => Promise<void> };

/**
 * Builds the gallery (waiting while another build of the project runs: Vite allows one at a time),
 * serves it on loopback and starts Chromium.
 */
export async function openGallery(frontendDir: string): Promise<GallerySession> {
  let dir: string | undefined;
  for (let attempt = 1; !dir; attempt++) {
    try {
      dir = buildGallery(frontendDir);
    } catch (error) {
      if (attempt >= 30) throw error;
      await new Promise((ok) => setTimeout(ok, 4000));
    }
  }
  const server = await serveFolder(dir);
  const browser = await launchChromium();
  return {
    url: server.url,
    browser,
    close: async () => {
      await browser.close();
      await server.close();
    },
  };
}
