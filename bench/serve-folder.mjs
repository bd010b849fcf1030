// A built page served from a folder on a loopback port, for the benchmarks that open it in
// headless Chromium. `serveFolder(root)` resolves to { url, close }; a folder's index.html answers
// for the folder, a missing file answers 404.
import { readFileSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join, resolve, sep } from "node:path";

const types = {
  ".html": "text/html", ".js": "text/javascript", ".mjs": "text/javascript", ".css": "text/css", ".json": "application/json",
  ".svg": "image/svg+xml", ".woff2": "font/woff2", ".ttf": "font/ttf", ".png": "image/png", ".jpg": "image/jpeg",
  ".mp4": "video/mp4", ".pdf": "application/pdf",
};

export async function serveFolder(root) {
  const base = resolve(root);
  const server = createServer((req, res) => {
    let file;
    try {
      file = join(base, decodeURIComponent(new URL(req.url, "http://x").pathname));
      // An encoded "../" survives the address's own normalising: nothing outside the folder is served.
      if (file !== base && !file.startsWith(base + sep)) throw new Error("outside the folder");
      if (statSync(file).isDirectory()) file = join(file, "index.html");
      res.writeHead(200, { "content-type": types[extname(file)] ?? "application/octet-stream" });
      res.end(readFileSync(file));
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  return { url: `http://127.0.0.1:${server.address().port}`, close: () => server.close() };
}
