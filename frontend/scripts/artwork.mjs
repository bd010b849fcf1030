// The product's own artwork: the mark (two shapes), word marks, logos, badge, sign-in pictures,
// the default background and the default facility tile. Everything is drawn from code so the
// output is the same on every build.
import { deflateSync } from "node:zlib";

export const MARK_FROM = "#00BBA5";
export const MARK_TO = "#3257D9";

/** The mark on a 67 × 52 box: a chevron and a dot. */
export const markShapes = [
  "M6 0h21.5a6 6 0 0 1 5.2 3l12.2 20a6 6 0 0 1 0 6L32.7 49a6 6 0 0 1-5.2 3H6a4 4 0 0 1-3.4-6.1l11.3-18.6a3 3 0 0 0 0-2.6L2.6 6.1A4 4 0 0 1 6 0Z",
  "M45 26a11 11 0 1 0 22 0a11 11 0 1 0-22 0Z",
];

function markGroup({ fill, idPrefix, x = 0, y = 0, scale = 1 }) {
  const defs =
    fill === "gradient"
      ? `<defs><linearGradient id="${idPrefix}g" x1="0" y1="0" x2="67" y2="52" gradientUnits="userSpaceOnUse">` +
        `<stop stop-color="${MARK_FROM}"/><stop offset="1" stop-color="${MARK_TO}"/></linearGradient></defs>`
      : "";
  const paint = fill === "gradient" ? `url(#${idPrefix}g)` : fill;
  const paths = markShapes.map((d) => `<path d="${d}" fill="${paint}"/>`).join("");
  return `${defs}<g transform="translate(${x} ${y}) scale(${scale})">${paths}</g>`;
}

const svg = (w, h, body) =>
  `<svg xmlns="http://www.w3.org/2000/svg" width="${w}" height="${h}" viewBox="0 0 ${w} ${h}" fill="none">${body}</svg>\n`;

const fontFamily = `font-family="Inter, 'Segoe UI', Arial, sans-serif"`;
const wordFont = `${fontFamily} font-weight="700"`;

export function commonSvgs() {
  const mark = (fill) => svg(67, 52, markGroup({ fill, idPrefix: "m" }));
  const logo = (fill, word) =>
    svg(301, 53, markGroup({ fill, idPrefix: "l" }) +
      `<text x="82" y="40" ${wordFont} font-size="38" letter-spacing="-1" fill="${word}">Tessarine</text>`);
  return {
    "tessarine.svg": mark("gradient"),
    "tessarine-icon-dark.svg": mark("gradient"),
    "tessarine-icon-light.svg": mark("#FFFFFF"),
    "tessarine-logo-dark.svg": logo("gradient", "#171717"),
    "tessarine-logo-light.svg": logo("#FFFFFF", "#FFFFFF"),
    "by-tessarine-light.svg": svg(123, 18,
      `<text x="0" y="14" ${fontFamily} font-weight="500" font-size="13" fill="#FFFFFF">by</text>` +
      markGroup({ fill: "#FFFFFF", idPrefix: "b", x: 20, y: 1, scale: 16 / 52 }) +
      `<text x="44" y="14.5" ${wordFont} font-size="15" letter-spacing="-0.4" fill="#FFFFFF">Tessarine</text>`),
    "login/login-base.svg": svg(469, 396,
      `<defs><linearGradient id="s" x1="0" y1="0" x2="469" y2="396" gradientUnits="userSpaceOnUse">` +
      `<stop stop-color="#E8ECFF"/><stop offset="1" stop-color="#ADFFF6"/></linearGradient></defs>` +
      `<rect width="469" height="396" rx="28" fill="url(#s)"/>` +
      `<image x="24" y="24" width="421" height="348" preserveAspectRatio="xMidYMid slice" href="data:image/png;base64,${encodePng(
        ...photo(421, 348),
      ).toString("base64")}"/>`),
    "login/login-1.svg": svg(304, 187,
      `<rect x="0.5" y="0.5" width="303" height="186" rx="22" fill="#FFFFFF" fill-opacity="0.92" stroke="#171717" stroke-opacity="0.1"/>` +
      `<circle cx="48" cy="52" r="22" fill="#254FE5"/><rect x="86" y="36" width="150" height="12" rx="6" fill="#171717" fill-opacity="0.8"/>` +
      `<rect x="86" y="58" width="100" height="10" rx="5" fill="#171717" fill-opacity="0.3"/>` +
      `<rect x="26" y="100" width="252" height="14" rx="7" fill="#E8ECFF"/><rect x="26" y="100" width="170" height="14" rx="7" fill="#00BBA5"/>` +
      `<rect x="26" y="132" width="120" height="30" rx="14" fill="#254FE5"/>`),
    "login/login-2.svg": svg(303, 389,
      `<rect x="0.5" y="0.5" width="302" height="388" rx="22" fill="#FFFFFF" fill-opacity="0.92" stroke="#171717" stroke-opacity="0.1"/>` +
      [0, 1, 2, 3].map((i) =>
        `<rect x="24" y="${28 + i * 88}" width="255" height="72" rx="14" fill="${["#E8ECFF", "#ADFFF6", "#FEF6EA", "#FFEEF2"][i]}"/>` +
        `<circle cx="60" cy="${64 + i * 88}" r="18" fill="${["#254FE5", "#00BBA5", "#B46C00", "#E73153"][i]}"/>` +
        `<rect x="92" y="${56 + i * 88}" width="${150 - i * 20}" height="14" rx="7" fill="#171717" fill-opacity="0.6"/>`).join("")),
  };
}

/** The About box logo: the mark and the product name, 566 × 137. */
export function aboutLogoSvg() {
  return svg(566, 137, markGroup({ fill: "gradient", idPrefix: "a", x: 8, y: 24, scale: 88 / 52 }) +
    `<text x="140" y="96" ${wordFont} font-size="72" letter-spacing="-2.4" fill="#171717">Veltrano</text>`);
}

// ---- raster pictures -------------------------------------------------------------------------

const crcTable = (() => {
  const t = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[n] = c >>> 0;
  }
  return t;
})();

function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, "ascii"), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([len, body, crc]);
}

/** Encodes RGBA pixels as a PNG (colour type 6, 8 bits). */
export function encodePng(width, height, rgba) {
  const raw = Buffer.alloc((width * 4 + 1) * height);
  for (let y = 0; y < height; y++) {
    raw[y * (width * 4 + 1)] = 0;
    rgba.copy(raw, y * (width * 4 + 1) + 1, y * width * 4, (y + 1) * width * 4);
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8;
  ihdr[9] = 6;
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", ihdr),
    chunk("IDAT", deflateSync(raw, { level: 6 })),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

function paint(width, height, fn) {
  const px = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) {
      const [r, g, b, a] = fn(x / width, y / height);
      const i = (y * width + x) * 4;
      px[i] = r; px[i + 1] = g; px[i + 2] = b; px[i + 3] = a;
    }
  return [width, height, px];
}

const mix = (a, b, t) => Math.round(a + (b - a) * Math.min(1, Math.max(0, t)));
const glow = (u, v, cx, cy, r) => Math.max(0, 1 - Math.hypot(u - cx, (v - cy) * 0.7) / r) ** 2;

/** The default background of the visitor screens: deep blue with two soft glows in the mark's colours. */
export function backgroundPng() {
  return encodePng(...paint(2388, 1668, (u, v) => {
    const teal = glow(u, v, 0.15, 0.85, 0.7);
    const blue = glow(u, v, 0.85, 0.15, 0.75);
    const base = [10, 19, 66];
    return [
      mix(mix(base[0], 0, teal), 50, blue * 0.8),
      mix(mix(base[1], 187, teal * 0.55), 87, blue * 0.8),
      mix(mix(base[2], 165, teal * 0.55), 217, blue * 0.8),
      255,
    ];
  }));
}

/** The default picture of a facility tile: a translucent gradient band. */
export function tilePng() {
  return encodePng(...paint(308, 128, (u, v) => [mix(0, 50, u), mix(187, 87, u), mix(165, 217, u), mix(235, 150, v)]));
}

/** A soft, photo-like picture for the sign-in illustration. */
function photo(w, h) {
  return paint(w, h, (u, v) => {
    const sky = [mix(173, 37, v), mix(255, 79, v), mix(246, 229, v)];
    const hill = v > 0.62 + 0.08 * Math.sin(u * 6.2);
    const sun = glow(u, v, 0.72, 0.28, 0.22);
    if (hill) return [mix(0, 10, v), mix(128, 60, v), mix(113, 90, v), 255];
    return [mix(sky[0], 255, sun), mix(sky[1], 246, sun), mix(sky[2], 234, sun), 255];
  });
}
