// Generates the illustration drawings, one module per key, from permissively licensed icon data
// (Material Design Icons: Apache-2.0; Lucide: ISC; Natural Earth through world-atlas: public
// domain / ISC). See components/KitIcon/ATTRIBUTION.md.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { toPascalCase } from "../utils/pascalCase.mjs";
import { markShapes } from "./artwork.mjs";

const require = createRequire(import.meta.url);

// key → source. "mdi:<name>" filled drawing; "lucide:<name>" stroked outline; "map:<region>" a
// world-region map; "mark" the product mark. The gradient set is listed below.
export const sources = {
  "africa-middle-east": "map:africa-middle-east",
  agriculture: "mdi:tractor",
  "asia-pacific": "map:asia-pacific",
  badge: "mdi:badge-account",
  badge2: "mdi:card-account-details",
  biogas: "mdi:gas-cylinder",
  bolt: "mdi:lightning-bolt",
  "brindova-marketing": "mdi:bullhorn",
  "brindova-other": "mdi:dots-horizontal-circle",
  calculator: "mdi:calculator-variant",
  chart: "mdi:chart-line",
  chat: "mdi:chat",
  "commercial-business": "mdi:domain",
  construction: "mdi:hard-hat",
  "consulting-engineer": "mdi:account-hard-hat",
  "continuous-improvement": "mdi:autorenew",
  "cost-efficiency": "mdi:piggy-bank",
  customer: "mdi:account-star",
  "data-centers": "mdi:server-network",
  dealer: "mdi:handshake",
  development: "mdi:hammer-wrench",
  "digital-and-content-transformation": "mdi:monitor-cellphone",
  "disaster-preparedness": "mdi:shield-alert",
  "distributed-power": "mdi:home-lightning-bolt",
  education: "mdi:school",
  "electrical-contractor": "mdi:meter-electric",
  "energy-reliability": "mdi:shield-check",
  "energy-service": "mdi:lightning-bolt-circle",
  "energy-storage": "mdi:battery-charging-high",
  eurasia: "map:eurasia",
  europe: "map:europe",
  "events-and-venues": "mdi:stadium",
  "experiential-branding-marketing": "mdi:star-shooting",
  eye: "mdi:eye",
  facilities: "mdi:office-building",
  family: "mdi:human-male-female-child",
  "field-sales": "mdi:briefcase-account",
  "generation-assets": "mdi:wind-turbine",
  greenhouses: "mdi:greenhouse",
  healthcare: "mdi:hospital-box",
  "heat-and-power": "mdi:heat-wave",
  "human-resources": "mdi:account-group",
  hydrogen: "mdi:hydrogen-station",
  "increased-capacity": "mdi:trending-up",
  "innovation-roadmapping": "mdi:lightbulb-on",
  it: "mdi:laptop",
  keys: "mdi:key-variant",
  landfills: "mdi:dump-truck",
  "latin-america": "map:latin-america",
  manufacturing: "mdi:factory",
  marketing: "mdi:bullseye-arrow",
  "microgrid-solutions": "mdi:transmission-tower-export",
  mining: "mdi:pickaxe",
  "mobile-generator": "mdi:generator-mobile",
  municipality: "mdi:city-variant",
  "municipality-engineer": "mdi:account-tie-hat",
  no: "lucide:circle-x",
  "north-america": "map:north-america",
  nuclear: "mdi:atom",
  other: "mdi:dots-horizontal",
  "other-role": "mdi:account-question",
  owner: "mdi:account-tie",
  person: "mdi:account",
  pin: "mdi:map-marker",
  "plant-manager": "mdi:account-cog",
  powerplants: "mdi:turbine",
  recruiter: "mdi:account-search",
  "renewable-biofuels": "mdi:leaf",
  renewables: "mdi:solar-panel",
  "rental-generators": "mdi:generator-portable",
  retention: "mdi:magnet",
  "rotating-clock": "mdi:history",
  "solution-consultation": "mdi:comment-question",
  stack: "lucide:layers",
  "standby-generator": "mdi:generator-stationary",
  support: "mdi:lifebuoy",
  sustainability: "mdi:recycle",
  "sustainability-renewables": "mdi:leaf-circle",
  "talent-acquisition": "mdi:account-plus",
  "talent-acquisition2": "mdi:account-multiple-plus",
  "talent-acquisition3": "mdi:account-star",
  "talk-to-each-other": "mdi:forum",
  "technical-person": "mdi:account-wrench",
  "technical-recruiting": "mdi:head-cog",
  technician: "mdi:wrench",
  technician2: "mdi:tools",
  technician3: "mdi:cog",
  telecom: "mdi:access-point-network",
  tessarine: "mark",
  "tradeshows-and-exhibits": "mdi:storefront",
  "transmission-congestion": "mdi:transmission-tower",
  utilities: "mdi:water-pump",
  "utility-manager": "mdi:clipboard-account",
  yes: "lucide:circle-check",
};

export const gradientKeys = new Set([
  "brindova-marketing", "brindova-other", "digital-and-content-transformation", "events-and-venues",
  "experiential-branding-marketing", "facilities", "field-sales", "human-resources", "innovation-roadmapping",
  "recruiter", "technical-recruiting", "tessarine", "tradeshows-and-exhibits",
]);

export { toPascalCase };

const attrName = (a) => ({ "fill-rule": "fillRule", "clip-rule": "clipRule" })[a] ?? a.replace(/-([a-z])/g, (_, c) => c.toUpperCase());

/** The drawable elements of an svg file as [tag, attributes] pairs. */
function parseSvg(text) {
  const viewBox = /viewBox="([^"]+)"/.exec(text)?.[1] ?? "0 0 24 24";
  const shapes = [];
  const re = /<(path|circle|rect|line|polyline|polygon|ellipse)\b([^>]*?)\/?>/g;
  for (const m of text.matchAll(re)) {
    const attrs = {};
    for (const a of m[2].matchAll(/([a-zA-Z-:]+)="([^"]*)"/g)) attrs[attrName(a[1])] = a[2];
    shapes.push([m[1], attrs]);
  }
  return { viewBox, shapes };
}

// ---- world regions ----------------------------------------------------------------------------

const central = new Set(["Kazakhstan", "Uzbekistan", "Turkmenistan", "Kyrgyzstan", "Tajikistan", "Azerbaijan", "Armenia", "Georgia"]);

function ringCentre(ring) {
  let xs = ring.map((c) => c[0]);
  const ys = ring.map((c) => c[1]);
  // A ring across the date line (Fiji, the far east of Russia) is measured from the east.
  if (Math.max(...xs) - Math.min(...xs) > 180) xs = xs.map((x) => (x < 0 ? x + 360 : x));
  return [(Math.min(...xs) + Math.max(...xs)) / 2, (Math.min(...ys) + Math.max(...ys)) / 2];
}

/** The regions of one part of a country, judged from the country's name and the part's centre. */
export function regionsOf(name, [cx, cy]) {
  if (cy < -58 || name === "Fr. S. Antarctic Lands") return [];
  if (name === "Russia") return ["eurasia"];
  if (central.has(name)) return ["eurasia"];
  if (cx < -25) return cy > 24 || cx < -120 ? ["north-america"] : ["latin-america"];
  if (cx <= 45 && cy > 35.5) return ["europe", "eurasia"];
  if (cx <= 63) return ["africa-middle-east"];
  return ["asia-pacific"];
}

let regionCache;
function regionPaths() {
  if (regionCache) return regionCache;
  const { feature } = require("topojson-client");
  const topo = JSON.parse(readFileSync(require.resolve("world-atlas/countries-110m.json"), "utf8"));
  const countries = feature(topo, topo.objects.countries).features;
  // Each part of a country is placed on its own (an overseas department belongs where it lies).
  const groups = {};
  for (const c of countries) {
    const polys = c.geometry.type === "Polygon" ? [c.geometry.coordinates] : c.geometry.coordinates;
    for (const p of polys) for (const r of regionsOf(c.properties.name, ringCentre(p[0]))) (groups[r] ??= []).push(p);
  }
  regionCache = {};
  for (const [region, polys] of Object.entries(groups)) {
    // Keep each region on one side of the date line.
    const east = region === "eurasia" || region === "asia-pacific";
    const lon = (x) => (east && x < -150 ? x + 360 : !east && x > 150 ? x - 360 : x);
    const rings = [];
    for (const p of polys) for (const ring of p) rings.push(ring.map(([x, y]) => [lon(x), y]));
    const ys = rings.flat().map((p) => p[1]);
    const midLat = ((Math.min(...ys) + Math.max(...ys)) / 2) * (Math.PI / 180);
    const k = Math.cos(midLat);
    const pts = rings.map((r) => r.map(([x, y]) => [x * k, -y]));
    const all = pts.flat();
    const minX = Math.min(...all.map((p) => p[0])), maxX = Math.max(...all.map((p) => p[0]));
    const minY = Math.min(...all.map((p) => p[1])), maxY = Math.max(...all.map((p) => p[1]));
    const scale = 96 / Math.max(maxX - minX, maxY - minY);
    const w = (maxX - minX) * scale, h = (maxY - minY) * scale;
    const r1 = (n) => Math.round(n * 10) / 10;
    const d = pts
      .map((ring) => "M" + ring.map(([x, y]) => `${r1((x - minX) * scale)} ${r1((y - minY) * scale)}`).join("L") + "Z")
      .join("");
    regionCache[region] = { viewBox: `0 0 ${r1(w)} ${r1(h)}`, d };
  }
  return regionCache;
}

// ---- module text ------------------------------------------------------------------------------

const jsx = (tag, attrs, extra = "") =>
  `<${tag} ${Object.entries(attrs).map(([k, v]) => `${k}=${JSON.stringify(v)}`).join(" ")}${extra} />`;

function drawingOf(key) {
  const src = sources[key];
  if (src === "mark") return { style: "gradient", viewBox: "0 0 67 52", shapes: markShapes.map((d) => ["path", { d }]), perShape: true };
  const [kind, name] = src.split(":");
  if (kind === "map") {
    const r = regionPaths()[name];
    return { style: gradientKeys.has(key) ? "gradient" : "filled", viewBox: r.viewBox, shapes: [["path", { d: r.d }]] };
  }
  const file = kind === "mdi" ? require.resolve(`@mdi/svg/svg/${name}.svg`) : join(lucideDir(), `${name}.svg`);
  const { viewBox, shapes } = parseSvg(readFileSync(file, "utf8"));
  const style = kind === "lucide" ? "outline" : gradientKeys.has(key) ? "gradient" : "filled";
  return { style, viewBox, shapes };
}

function lucideDir() {
  return join(require.resolve("lucide-static/package.json"), "..", "icons");
}

/** The source of one drawing's module. */
export function drawingModule(key) {
  const name = `${toPascalCase(key)}Icon`;
  const { style, viewBox, shapes, perShape } = drawingOf(key);
  const [, , vw, vh] = viewBox.split(/\s+/).map(Number);
  let frame = `viewBox=${JSON.stringify(viewBox)}`;
  let body;
  let head = "";
  if (style === "outline") {
    frame += ` fill="none" stroke="currentColor" strokeWidth={1.5} strokeLinecap="round" strokeLinejoin="round"`;
    body = shapes.map(([t, a]) => jsx(t, a)).join("\n      ");
  } else if (style === "gradient") {
    frame += ` fill="none" stroke="none"`;
    head = "  const id = useId().replace(/[^A-Za-z0-9_-]/g, \"\");\n";
    const n = perShape ? shapes.length : 1;
    const grads = Array.from({ length: n }, (_, i) =>
      `<linearGradient id={\`\${id}g${i}\`} x1="0" y1="0" x2="${vw}" y2="${vh}" gradientUnits="userSpaceOnUse">` +
      `<stop stopColor="currentColor" /><stop offset="1" stopColor="currentColor" stopOpacity={0.4} /></linearGradient>`);
    body = `<defs>${grads.join("")}</defs>\n      ` +
      shapes.map(([t, a], i) => jsx(t, a, ` fill={\`url(#\${id}g${perShape ? i : 0})\`}`)).join("\n      ");
  } else {
    frame += ` strokeWidth={0.25}`;
    body = shapes.map(([t, a]) => jsx(t, a)).join("\n      ");
  }
  const imports = style === "gradient" ? `import { forwardRef, useId } from "react";` : `import { forwardRef } from "react";`;
  return `// Generated by scripts/kit-icons.mjs from ${sources[key]}; do not edit.
${imports}
import { MakeSvg, type SvgProps } from "../MakeSvg";

const ${name} = forwardRef<SVGSVGElement, SvgProps>(function ${name}(props, ref) {
${head}  return (
    <MakeSvg ref={ref} ${frame} {...props}>
      ${body}
    </MakeSvg>
  );
});

export default ${name};
`;
}
