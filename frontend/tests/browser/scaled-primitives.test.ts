import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { launchChromium } from "./harness";
import { buildGalleryTemp, removeScratchFolders, scratchFolder } from "../fixtures/gallery";
import { serveWithRanges, type Served } from "../fixtures/serve";

let server: Served;
let browser: Browser;
const shots = mkdtempSync(join(tmpdir(), "scaled-shots-"));

beforeAll(async () => {
  server = await serveWithRanges({ "/test-fonts/": "/usr/share/fonts/truetype/dejavu", "/": buildGalleryTemp("scaled-gallery-") });
  browser = await launchChromium();
  console.log(`screenshots in ${shots}`);
});
afterAll(async () => {
  await browser?.close();
  await server?.close();
  removeScratchFolders();
});

const scaleOf = (w: number, h: number) => (w / h > 1366 / 1024 ? h : w / (1366 / 1024)) / 1000;

async function open(width: number, height: number): Promise<Page> {
  const page = await browser.newPage({ viewport: { width, height } });
  await page.goto(`${server.url}/gallery/?section=scaled-primitives`);
  // Sizes are compared at rest: the kit's buttons animate their size changes (the scale arrives
  // after the first paint), and a loaded machine can catch them half-way.
  await page.addStyleTag({ content: "*, *::before, *::after { transition: none !important; animation: none !important; }" });
  const scale = scaleOf(width, height);
  // Wait for the first measurement of the window (scale 0 until then).
  await page.waitForFunction(
    (h) => Math.abs((document.querySelector("[data-testid=view]")?.getBoundingClientRect().height ?? 0) - h) < 0.5,
    100 * scale,
    { timeout: 30_000 },
  );
  return page;
}

function style(page: Page, testId: string, props: string[], selector = "") {
  return page.evaluate(
    ([id, sel, names]) => {
      const root = document.querySelector(`[data-testid="${id}"]`)!;
      const el = (sel ? root.querySelector(sel as string) : root) as HTMLElement;
      const cs = getComputedStyle(el);
      return Object.fromEntries((names as string[]).map((n) => [n, parseFloat(cs.getPropertyValue(n))]));
    },
    [testId, selector, props] as const,
  );
}

describe.each([
  [1920, 1080],
  [1366, 1024],
  [1080, 1920],
])("the primitives at %dx%d", (width, height) => {
  const scale = scaleOf(width, height);
  let page: Page;
  beforeAll(async () => {
    page = await open(width, height);
  });
  afterAll(async () => {
    await page.screenshot({ path: join(shots, `scaled-${width}x${height}.png`) });
    await page.close();
  });

  it.each([
    ["view", "", { height: 100, width: 200, "padding-top": 10, "row-gap": 5, "border-top-left-radius": 20, "font-size": 20 }],
    ["button", "", { height: 40, "padding-left": 15, "padding-right": 15, "border-top-left-radius": 13, "font-size": 16 }],
    ["button", "svg", { height: 16, width: 16 }],
    ["icon", "", { height: 40, width: 40 }],
    ["icon-circle", "", { height: 38, width: 38 }],
    ["icon-circle", "svg", { height: 38 * 0.6 }],
    ["checkbox", "[data-part=control]", { height: 20, width: 20, "border-top-width": 2, "border-top-left-radius": 5 }],
    ["checkbox", "[data-part=label]", { "font-size": 20 }],
    ["grid", "", { "column-gap": 10, width: 400 }],
    ["glass", "", { "border-top-left-radius": 36, "padding-top": 15 }],
    ["carousel-box", "[data-part=carousel-dot]", { height: 20, width: 20, "border-top-left-radius": 10 }],
    ["kit-icon", "svg", { height: 50, width: 50 }],
    ["dropdown", "", { width: 250 }],
    ["dropdown", "[data-part=trigger]", { height: 40, "font-size": 16 }],
    ["markdown", ".mdxeditor-contenteditable p", { "font-size": 18, "line-height": 18 + 0.4 * 18 }],
    ["markdown", ".mdxeditor-contenteditable h2", { "font-size": 42, "line-height": 42 + 0.4 * 18, "margin-bottom": 0.6 * 18 }],
    ["markdown", ".mdxeditor-contenteditable", { "padding-top": 0, "padding-left": 0 }],
  ] as const)("%s %s is drawn in design units", async (testId, selector, units) => {
    const got = await style(page, testId, Object.keys(units), selector);
    for (const [prop, u] of Object.entries(units)) {
      // The engine snaps border widths down to whole device pixels.
      if (prop.includes("border") && prop.endsWith("width")) expect(got[prop], `${testId} ${prop}`).toBe(Math.max(1, Math.floor(u * scale)));
      else expect(got[prop], `${testId} ${selector} ${prop}`).toBeCloseTo(u * scale, 1);
    }
  });

  it.each([["divider", "border-top-width"], ["divider-v", "border-left-width"]])("%s stays one pixel", async (testId, prop) => {
    expect((await style(page, testId, [prop]))[prop]).toBe(1);
  });

  it("fitted texts never run past their boxes", async () => {
    expect(misfits(await fitBoxes(page), scale)).toEqual([]);
    const [a, , , d] = await fitBoxes(page);
    // The same text in a narrower box is fitted again, not taken from the cache.
    expect(d.fontSize).toBeLessThan(a.fontSize);
  });
});

/** The fitted texts' sizes and the boxes they stand in. */
const fitBoxes = (page: Page) =>
  page.evaluate(() =>
    ["a", "b", "c", "d"].map((k) => {
      const text = document.querySelector<HTMLElement>(`[data-testid=fit-${k}]`)!;
      const box = document.querySelector<HTMLElement>(`[data-testid=fit-box-${k}]`)!;
      return {
        k,
        textWidth: text.scrollWidth,
        textHeight: text.getBoundingClientRect().height,
        boxWidth: box.clientWidth,
        boxHeight: box.clientHeight,
        fontSize: parseFloat(getComputedStyle(text).fontSize),
      };
    }),
  );

/** What is wrong with the fits, one line each. */
function misfits(boxes: Awaited<ReturnType<typeof fitBoxes>>, scale: number): string[] {
  const wrong: string[] = [];
  for (const b of boxes) {
    if (b.textWidth > b.boxWidth + 1) wrong.push(`fit-${b.k} is ${b.textWidth} px wide in ${b.boxWidth}`);
    if (b.fontSize >= 60 * scale) wrong.push(`fit-${b.k} did not shrink`);
    if (b.fontSize < 8 * scale - 0.01) wrong.push(`fit-${b.k} went below the minimum`);
  }
  const [, bb, c] = boxes;
  if (bb.textHeight > bb.boxHeight + 1) wrong.push(`fit-b is ${bb.textHeight} px high in ${bb.boxHeight}`);
  if (c.textHeight >= c.fontSize * 1.1 * 1.5) wrong.push("fit-c broke onto a second line");
  return wrong;
}

describe("fitted texts whose face arrives after they were fitted", () => {
  it("are fitted again in it", async () => {
    const [width, height] = [1366, 1024];
    const page = await open(width, height);
    const before = await fitBoxes(page);
    expect(misfits(before, scaleOf(width, height))).toEqual([]);
    // The family the texts are drawn in joins the page as a web face, as a workspace's font does
    // once its rules are in; this one draws far wider than the face the sizes were measured in.
    await page.addStyleTag({ content: `@font-face { font-family: "Inter"; src: url(/test-fonts/DejaVuSansMono-Bold.ttf); }` });
    await page.evaluate(() => document.fonts.ready);
    await expect.poll(async () => misfits(await fitBoxes(page), scaleOf(width, height))).toEqual([]);
    expect((await fitBoxes(page))[0].fontSize).toBeLessThan(before[0].fontSize);
    await page.close();
  });
});

describe("the carousel, dialog and markdown at 1920x1080", () => {
  let page: Page;
  beforeAll(async () => {
    page = await open(1920, 1080);
  });
  afterAll(async () => {
    await page.screenshot({ path: join(shots, "scaled-interactions.png") });
    await page.close();
  });

  const current = () =>
    page.evaluate(() =>
      Array.from(document.querySelectorAll("[data-testid=carousel-box] [data-part=carousel-dot]")).findIndex(
        (d) => d.getAttribute("aria-current") === "true",
      ),
    );
  const shownSlide = () =>
    page.evaluate(() => {
      const box = document.querySelector("[data-testid=carousel-box]")!.getBoundingClientRect();
      const el = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
      return el?.closest("[data-testid^=slide-]")?.getAttribute("data-testid");
    });
  const side = (s: "left" | "right") => page.locator(`[data-testid=carousel-box] [data-part=carousel-${s}]`);

  it("taps reach the slides through the overlay, and the dots and side buttons move one slide", async () => {
    expect(await shownSlide()).toBe("slide-1");
    expect(await side("left").getAttribute("aria-disabled")).toBe("true");
    await page.locator("[data-testid=carousel-box] [data-part=carousel-dot]").nth(2).click();
    await expect.poll(shownSlide, { timeout: 5000 }).toBe("slide-3");
    expect(await current()).toBe(2);
    expect(await side("right").getAttribute("aria-disabled")).toBe("true");
    expect(await side("right").evaluate((e) => getComputedStyle(e).cursor)).toBe("not-allowed");
    await side("right").click({ force: true });
    await page.waitForTimeout(800);
    expect(await current()).toBe(2);
    await side("left").click();
    await expect.poll(shownSlide, { timeout: 5000 }).toBe("slide-2");
    expect(await current()).toBe(1);
  });

  it("a long fast swipe moves only one slide, and the first slide's edge springs back", async () => {
    await page.locator("[data-testid=carousel-box] [data-part=carousel-dot]").nth(0).click();
    await expect.poll(shownSlide, { timeout: 5000 }).toBe("slide-1");
    const box = (await page.locator("[data-testid=carousel-box]").boundingBox())!;
    const y = box.y + box.height / 2;
    // Drag to the right on the first slide: elastic, and back to slide 1.
    await page.mouse.move(box.x + box.width * 0.3, y);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width * 0.7, y, { steps: 5 });
    await page.mouse.up();
    await page.waitForTimeout(1200);
    expect(await shownSlide()).toBe("slide-1");
    // A vigorous swipe to the left across most of the width (between the side buttons).
    await page.mouse.move(box.x + box.width * 0.85, y);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width * 0.15, y, { steps: 3 });
    await page.mouse.up();
    await expect.poll(current, { timeout: 5000 }).toBe(1);
    await page.waitForTimeout(1500);
    expect(await current()).toBe(1);
    expect(await shownSlide()).toBe("slide-2");
  });

  it.each([
    ["the next button", "[data-part=carousel-right]", 1],
    ["a dot two slides on", "[data-part=carousel-dot]:nth-child(3)", 2],
  ])("a move by %s takes 500 ms with quad easing", async (_name, selector, slides) => {
    await page.locator("[data-testid=carousel-box] [data-part=carousel-dot]").nth(0).click();
    await expect.poll(shownSlide, { timeout: 5000 }).toBe("slide-1");
    await page.waitForTimeout(800);
    // The slides' strip position on every frame, from the tap on.
    const track = await page.evaluate(async (sel) => {
      const box = document.querySelector("[data-testid=carousel-box]")!;
      const strip = box.querySelector("[data-part=carousel-slide]")!.parentElement!;
      const x = () => new DOMMatrixReadOnly(getComputedStyle(strip).transform).m41;
      const samples: { t: number; x: number }[] = [];
      const start = performance.now();
      (box.querySelector(sel) as HTMLElement).click();
      await new Promise<void>((done) => {
        const frame = (now: number) => {
          samples.push({ t: now - start, x: x() });
          if (now - start < 1500) requestAnimationFrame(frame);
          else done();
        };
        requestAnimationFrame(frame);
      });
      return { samples, width: box.getBoundingClientRect().width };
    }, selector);
    const from = track.samples[0].x;
    const to = -track.width * slides;
    expect(track.samples.at(-1)!.x).toBeCloseTo(to, 0);
    // Within a pixel of its place after about 500 ms (a frame or two either way), not long before.
    const arrived = track.samples.find((s, i) => track.samples.slice(i).every((later) => Math.abs(later.x - to) < 1))!.t;
    expect(arrived).toBeGreaterThan(400);
    expect(arrived).toBeLessThan(650);
    // Quad easing, in and out: about a tenth of the way at a fifth of the time, half-way at half.
    const at = (ms: number) => {
      const s = track.samples.reduce((best, next) => (Math.abs(next.t - ms) < Math.abs(best.t - ms) ? next : best));
      return (s.x - from) / (to - from);
    };
    expect(at(100)).toBeLessThan(0.25);
    expect(at(250)).toBeGreaterThan(0.3);
    expect(at(250)).toBeLessThan(0.7);
    expect(at(400)).toBeGreaterThan(0.8);
  });

  it("a one-slide carousel has one dot and both side buttons disabled", async () => {
    const sides = await page.locator("[data-testid=one-slide] [aria-disabled]").evaluateAll((els) => els.map((e) => e.getAttribute("aria-disabled")));
    expect(sides).toEqual(["true", "true"]);
    expect(await page.locator("[data-testid=one-slide] [data-part=carousel-dot]").count()).toBe(1);
  });

  it("the dialog shows its content above the title bar, and the close icon closes it", async () => {
    await page.getByTestId("open-dialog").click();
    const body = page.getByTestId("dialog-body");
    await body.waitFor();
    const bar = page.locator("[data-part=title-bar]");
    const [bodyBox, barBox] = [(await body.boundingBox())!, (await bar.boundingBox())!];
    expect(barBox.y).toBeGreaterThan(bodyBox.y);
    expect(barBox.height).toBeCloseTo(25 * 1.1 * 1.08 + 40 * 1.08, -1);
    await page.screenshot({ path: join(shots, "scaled-dialog.png") });
    await bar.locator("[data-icon=close]").click();
    await body.waitFor({ state: "detached" });
  });

  it("a link in markdown draws as its text and a tap on it goes nowhere", async () => {
    const before = page.url();
    const link = page.locator("[data-testid=markdown] a");
    const colours = await link.evaluate((a) => [getComputedStyle(a).color, getComputedStyle(a.parentElement!).color]);
    expect(colours[0]).toBe(colours[1]);
    const popup = page.context().waitForEvent("page", { timeout: 1500 }).then(() => true, () => false);
    await link.click({ force: true });
    expect(await popup).toBe(false);
    expect(page.url()).toBe(before);
    const text = await page.locator("[data-testid=markdown] .mdxeditor-contenteditable").innerText();
    expect(text).toContain("Done.");
    expect(text).not.toContain("content");
  });

  it("a page without media never loads the PDF worker or the PDF library", () => {
    expect(server.requests.some((r) => /pdf\.worker|PDFViewer\.document/.test(r))).toBe(false);
  });
});
