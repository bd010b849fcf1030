// Benchmark page: how long the demo's largest result layout takes from its layout step to its first
// complete paint (every picture decoded), beside the same pictures and texts drawn as one static page
// of plain elements. Rounds alternate the two; the figures go to the console as one line:
//   result-paint {"result":[ms…],"static":[ms…]}
// Built only by bench/result-paint/run.sh, never into the executable. `?rounds=N` sets the rounds,
// `?trace` logs every frame's pictures while it waits.
import { useEffect, useState, type ReactNode } from "react";
import { createRoot } from "react-dom/client";
import { flushSync } from "react-dom";
import { Flex } from "@/components/base";
import { forceDark } from "@/components/theme";
import type { IFacility, SessionTrait, TemplateRoute } from "@/types/common";
import type { TemplateDocs } from "@/src/types";
import { Root } from "@/src/App";
import { DimensionsProvider } from "@/src/components/providers/DimensionsProvider";
import { VeltranoConfigContext, type IVeltranoConfig } from "@/src/components/providers/VeltranoConfigProvider";
import { SessionContext, emptySession, type ISessionContext } from "@/src/components/providers/SessionContext";
import { ResultView } from "@/src/views/result/ResultView";
import { getFilledTraitMap, getTraitValues, makeAnswer } from "@/src/utils/traits";
import { getLanguageValue } from "@/src/utils/session";
import { makeTheme } from "@/src/utils/theme";

type Bench = { templateDocs: TemplateDocs; companyName?: string };
type Harvest = { images: { src: string; w: number; h: number }[]; backgrounds: { url: string; w: number; h: number }[]; text: string };

const trait = (key: number): TemplateRoute => ({ key, type: "trait" });
/** The route to the demo's largest result, with the answers that lead there. */
const steps: TemplateRoute[] = [1, 2, 3, 4, 5, 6, 7].map(trait).concat({ key: 1, type: "layout" });
const chosen: [number, string[]][] = [[1, ["role-student"]], [2, ["int-energy", "int-marine"]], [3, ["country-canada"]],
  [4, ["heard-school"]], [5, ["followup-yes"]], [6, ["temp-hot"]], [7, ["theme-sunset"]]];

const trace = new URLSearchParams(location.search).has("trace");
const frame = () => new Promise<number>((done) => requestAnimationFrame(done));

function answersOf(templateDocs: TemplateDocs): SessionTrait[] {
  const map = getFilledTraitMap(templateDocs);
  return chosen.flatMap(([key, ids]) => {
    const group = map.get(key);
    return group ? getTraitValues(group).filter((value) => ids.includes(value.id ?? "")).map((value) => makeAnswer(group, value)) : [];
  });
}

const urlPattern = /url\("?([^")]+)"?\)/g;

/** Pictures set as backgrounds; every drawing here sets them in the element's own style. */
function backgroundsOf(root: Element): { url: string; el: Element }[] {
  const found: { url: string; el: Element }[] = [];
  const styled = [root, ...root.querySelectorAll('[style*="background-image"]')] as HTMLElement[];
  for (const el of styled) {
    const image = el.style?.backgroundImage;
    if (!image || image === "none") continue;
    for (const [, url] of image.matchAll(urlPattern)) found.push({ url, el });
  }
  return found;
}

const asked = new Set<string>();
const decoded = new Set<string>();
/** Whether the picture at `url` is decoded; asks for it the first time. */
function isDecoded(url: string): boolean {
  if (!asked.has(url)) {
    asked.add(url);
    const image = new Image();
    image.src = url;
    void image.decode().catch(() => undefined).then(() => decoded.add(url));
  }
  return decoded.has(url);
}

/**
 * Resolves with the time of the first frame at which every picture under `root` is decoded and the
 * set of pictures has stopped growing (it must hold for three more frames).
 */
async function completePaint(root: () => Element | null, expected = 0, settle = 3): Promise<number> {
  let since: number | undefined;
  let held = 0;
  let last = -1;
  for (;;) {
    const now = await frame();
    const el = root();
    if (!el) {
      if (trace) console.log(`frame ${Math.round(now)} nothing drawn yet`);
      since = undefined;
      continue;
    }
    const images = [...el.querySelectorAll("img")];
    const backgrounds = backgroundsOf(el).map(({ url }) => url);
    const states = await Promise.all([
      ...images.map((img) => (img.complete && img.naturalWidth > 0 ? img.decode().then(() => true, () => true) : Promise.resolve(false))),
      ...backgrounds.map((url) => isDecoded(url)),
    ]);
    const count = states.length;
    if (trace) console.log(`frame ${Math.round(now)} images ${images.length} backgrounds ${backgrounds.length} ready ${states.map(Number).join("")}`);
    const ready = count > 0 && count >= expected && states.every(Boolean) && count === last;
    last = count;
    if (!ready) { since = undefined; held = 0; continue; }
    since ??= now;
    if (++held >= settle) return since;
  }
}

function harvest(root: Element): Harvest {
  const box = (el: Element) => el.getBoundingClientRect();
  return {
    images: [...root.querySelectorAll("img")].map((img) => ({ src: img.currentSrc || img.src, w: box(img).width, h: box(img).height })),
    backgrounds: backgroundsOf(root).map(({ url, el }) => ({ url, w: box(el).width, h: box(el).height })),
    text: (root as HTMLElement).innerText,
  };
}

/** The floor: the same pictures and texts as plain elements. */
function StaticPage({ content }: { content: Harvest }) {
  const [screen, ...boxes] = content.backgrounds;
  return (
    <div data-static style={{ position: "absolute", inset: 0, backgroundImage: screen && `url("${screen.url}")`, backgroundSize: "cover" }}>
      <div style={{ display: "flex", flexWrap: "wrap", gap: 8, padding: 40, color: "white" }}>
        {boxes.map((b, i) => <div key={`b${i}`} style={{ width: b.w, height: b.h, backgroundImage: `url("${b.url}")`, backgroundSize: "cover" }} />)}
        {content.images.map((img, i) => <img key={`i${i}`} src={img.src} alt="" style={{ width: img.w, height: img.h, objectFit: "contain" }} />)}
        <p style={{ whiteSpace: "pre-wrap", width: "100%" }}>{content.text}</p>
      </div>
    </div>
  );
}

function Providers({ bench, routeSteps, answers, children }: { bench: Bench; routeSteps: TemplateRoute[]; answers: SessionTrait[]; children: ReactNode }) {
  const config = {
    templateDocs: bench.templateDocs,
    theme: makeTheme({ color: { primary: "#2BB5A0" } }),
    facility: { id: "fac-lobby", title: "Main Lobby", workspaceId: "ws-demo", companyName: bench.companyName } as IFacility,
  } as IVeltranoConfig;
  const session: ISessionContext = { ...emptySession, status: "active", routeSteps, session: { traits: answers }, getLanguageValue };
  return (
    <VeltranoConfigContext.Provider value={config}>
      <SessionContext.Provider value={session}>{children}</SessionContext.Provider>
    </VeltranoConfigContext.Provider>
  );
}

type Shown = { mode: "none" } | { mode: "result" } | { mode: "static"; content: Harvest };

function BenchPage({ bench, rounds }: { bench: Bench; rounds: number }) {
  const [shown, setShown] = useState<Shown>({ mode: "none" });
  const answers = answersOf(bench.templateDocs);

  useEffect(() => {
    const figures = { result: [] as number[], static: [] as number[] };
    const show = async (next: Shown, find: () => Element | null, expected = 0, settle = 3) => {
      flushSync(() => setShown({ mode: "none" }));
      await frame();
      await frame();
      const start = performance.now();
      if (trace) console.log(`start ${Math.round(start)} ${next.mode}`);
      flushSync(() => setShown(next));
      if (trace) console.log(`committed after ${Math.round(performance.now() - start)} ms`);
      return (await completePaint(find, expected, settle)) - start;
    };
    const view = () => document.querySelector("[data-view=result]");
    let pictures = 0;
    const result = () => show({ mode: "result" }, view, pictures);
    void (async () => {
      // A first drawing, held until nothing more arrives for a second, loads the code and pictures,
      // tells how many pictures a complete drawing holds and gives the static page its content.
      await show({ mode: "result" }, view, 0, 60);
      const content = harvest(view()!);
      pictures = content.images.length + content.backgrounds.length;
      const floor = () => show({ mode: "static", content }, () => document.querySelector("[data-static]"), pictures);
      for (let i = 0; i < rounds; i++) {
        // Alternate which goes first, so neither always finds the other's work in the caches.
        const order = i % 2 ? [floor, result] : [result, floor];
        for (const run of order) {
          const ms = await run();
          (run === result ? figures.result : figures.static).push(Math.round(ms * 10) / 10);
        }
      }
      console.log(`result-paint ${JSON.stringify({ ...figures, images: content.images.length + content.backgrounds.length })}`);
      // The result stays on the screen afterwards, to be looked at.
      flushSync(() => setShown({ mode: "result" }));
    })();
  }, []); // eslint-disable-line react-hooks/exhaustive-deps

  return (
    <Providers bench={bench} routeSteps={shown.mode === "result" ? steps : []} answers={answers}>
      {shown.mode === "result" && <ResultView />}
      {shown.mode === "static" && <StaticPage content={shown.content} />}
    </Providers>
  );
}

async function start() {
  const bench = (await (await fetch("/bench-docs.json")).json()) as Bench;
  const rounds = Number(new URLSearchParams(location.search).get("rounds") ?? 9);
  createRoot(document.getElementById("root")!).render(
    <Root>
      <DimensionsProvider height="100vh" width="100vw">
        <Flex flex={1} position="relative" {...forceDark}>
          <BenchPage bench={bench} rounds={rounds} />
        </Flex>
      </DimensionsProvider>
    </Root>,
  );
}

void start();
