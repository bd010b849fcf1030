// Shared helpers for browser tests: a static server on loopback over a built folder and
// Debian's Chromium driven by playwright-core (never a downloaded browser).
import { createServer, type Server } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { extname, join, normalize } from "node:path";
import { execFileSync } from "node:child_process";
import { rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { chromium, type Browser, type BrowserContext, type Page } from "playwright-core";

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

// SLOW_FONTS_MS=1500 holds every font file that long before it reaches the page, as a cold cache or a
// busy machine may: a test that measures or shoots before the fonts are in then fails every time.
const slowFontsMs = Number(process.env.SLOW_FONTS_MS ?? 0);

async function holdFonts(context: BrowserContext): Promise<BrowserContext> {
  await context.route(/\.(woff2?|ttf|otf)([?#]|$)/i, async (route) => {
    await new Promise((ok) => setTimeout(ok, slowFontsMs));
    await route.fallback();
  });
  return context;
}

export async function launchChromium(): Promise<Browser> {
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: [
      "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
    ],
  });
  if (slowFontsMs > 0) {
    const newContext = browser.newContext.bind(browser);
    browser.newContext = async (options) => holdFonts(await newContext(options));
    browser.newPage = async (options) => {
      const context = await browser.newContext(options);
      const page = await context.newPage();
      page.once("close", () => void context.close());
      return page;
    };
  }
  return browser;
}

/**
 * Resolves once no animation that has an end runs in the page (CSS animations and transitions and
 * scripted ones alike; an endless one, such as a looping hint, is left out): boxes measured then
 * are the boxes at rest, however late a busy machine runs the animations.
 */
export async function animationsEnded(page: Page, timeout = 30_000): Promise<void> {
  await page.waitForFunction(
    () => document.getAnimations().every((a) => a.playState !== "running" || a.effect?.getComputedTiming().endTime === Infinity),
    undefined,
    { timeout },
  );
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

/** Removes the gallery build (some 14 MB); the next `buildGallery` builds it again. */
export function removeGallery(): void {
  if (galleryDir) rmSync(galleryDir, { recursive: true, force: true });
  galleryDir = undefined;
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
      removeGallery();
    },
  };
}
