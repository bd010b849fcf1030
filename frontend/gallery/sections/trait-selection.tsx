// The question screen in the session providers the kiosk mounts, over a small template: two grid
// questions, a list of 30 answers, a result. Shown alone ("?section=trait-selection") it fills the
// window; "step=N" starts on the N-th question (1 to 3); "plain=1" shows instead a plain kit list
// of the same 30 answers with no kiosk logic, the baseline of the tap benchmark; "bench=slide" runs
// the slide benchmark by itself (taps an answer and Next, then Back, several times) and writes the
// frame times it saw to the console as one line starting with "BENCH slide ", so it also runs
// where no test driver reaches the page (the real host).
import { useEffect, useState } from "react";
import { CheckIcon } from "@/components/icons";
import { Box, Flex, Text } from "@/components/base";
import type { IFacility, ITemplate, ITrait, IWorkspace } from "@/types/common";
import type { TemplateDocs } from "@/src/types";
import { DimensionsProvider } from "@/src/components/providers/DimensionsProvider";
import { SelectionCountsProvider } from "@/src/components/providers/SelectionCountsProvider";
import { SessionContextProvider, useSession } from "@/src/components/providers/SessionContextProvider";
import { VeltranoConfigContext, type IVeltranoConfig } from "@/src/components/providers/VeltranoConfigProvider";
import { makeTheme } from "@/src/utils/theme";
import { TraitSelectionView } from "@/src/views/trait-selection/TraitSelectionView";

export const title = "Question screen";

const params = new URLSearchParams(location.search);
const alone = params.get("section") === "trait-selection";
const stamps = { created: 1, createdBy: "maker", updated: 2, updatedBy: "maker" };

const names = [
  "Amber", "Birch", "Cedar", "Cobalt", "Coral", "Dune", "Ember", "Fern", "Flint", "Frost", "Garnet", "Harbor", "Indigo",
  "Jade", "Juniper", "Kelp", "Lagoon", "Maple", "Meadow", "Nectar", "Onyx", "Pebble", "Quartz", "Reef", "Sage", "Slate",
  "Tide", "Umber", "Willow", "Zephyr",
];
const group = (id: string, title: string, values: string[], fields: Partial<ITrait> = {}) => ({
  ...stamps, id, workspaceId: "w1", title: { en: title },
  values: values.map((value) => ({ id: `${id}-${value}`, title: { en: value }, icon: "bolt" })), ...fields,
}) as ITrait;

const traits = [
  group("q1", "Role", ["Student", "Educator", "Engineer", "Family"]),
  group("q2", "Interest", ["Robotics", "Marine Life", "Energy", "Space"], { isMulti: true }),
  group("q3", "Colour", names, { displayType: "list", alphaScroll: true }),
];
const templateDocs: TemplateDocs = {
  template: {
    ...stamps, id: "t1", title: "Bench tour", workspaceId: "w1",
    traitMap: { 1: { id: "q1" }, 2: { id: "q2" }, 3: { id: "q3" } },
    routing: { key: 1, type: "trait", default: { key: 2, type: "trait", default: { key: 3, type: "trait", default: { key: 1, type: "layout" } } } },
    layoutMap: { 1: { type: "text", text: { en: "Done" } } } as ITemplate["layoutMap"],
  } as ITemplate,
  traits, media: [], content: [], tools: [], consents: [],
};
const facility = { ...stamps, id: "f1", title: "Main Lobby", workspaceId: "w1", companyName: "Welcome" } as IFacility;
const workspace = { ...stamps, id: "w1", title: "Bench", branding: { color: { primary: "#2BB5A0" } } } as IWorkspace;
const config: IVeltranoConfig = {
  templateDocs, workspace, facility, theme: makeTheme(workspace.branding),
  updateWorkspace: () => undefined, updateFacility: () => undefined, updateTemplateId: () => undefined, updateTemplateDocs: () => undefined,
};

/** Starts a session on the asked question, the questions before it answered. */
function StartAtStep() {
  const { status, startSession, updateRouteSteps, mergeSession } = useSession();
  useEffect(() => {
    if (status !== "init") return;
    startSession();
    const step = Math.min(Math.max(Number(params.get("step") ?? "1"), 1), 3);
    const answers = traits.slice(0, step - 1).map((trait) => ({ groupTitle: trait.title.en, traitId: trait.values[0].id, title: trait.values[0].title!.en }));
    if (answers.length) mergeSession({ traits: answers });
    updateRouteSteps(Array.from({ length: step }, (_, i) => ({ key: i + 1, type: "trait" as const })));
  }, [status, startSession, updateRouteSteps, mergeSession]);
  return null;
}

const nextFrame = () => new Promise<number>((ok) => requestAnimationFrame(ok));
const wait = (ms: number) => new Promise((ok) => setTimeout(ok, ms));

/** Frame times (requestAnimationFrame stamps) over `ms` milliseconds, as intervals. */
async function frameIntervals(ms: number): Promise<number[]> {
  const stamps: number[] = [await nextFrame()];
  while (stamps[stamps.length - 1] - stamps[0] < ms) stamps.push(await nextFrame());
  return stamps.slice(1).map((stamp, i) => stamp - stamps[i]);
}

function tapButton(text: string) {
  const panel = document.querySelector("[data-position=current]");
  const target = [...(panel?.querySelectorAll("[role=button]") ?? [])].find((el) => el.textContent?.trim().endsWith(text));
  (target as HTMLElement | undefined)?.click();
}
const tapAction = (name: string) =>
  [...document.querySelectorAll("button")].find((el) => el.textContent?.trim() === name)?.click();

/** Next from the first grid question to the second, and Back, `rounds` times; frames during each Next. */
function SlideBench({ rounds = 6 }: { rounds?: number }) {
  useEffect(() => {
    let stopped = false;
    (async () => {
      await wait(2000);
      const idle = await frameIntervals(1000);
      tapButton("Student");
      await wait(600);
      const slides: number[][] = [];
      const moved: boolean[] = [];
      const onSecond = () => !!document.querySelector("[data-position=current]")?.textContent?.includes("Interest");
      for (let round = 0; round < rounds && !stopped; round++) {
        const recording = frameIntervals(900);
        tapAction("Next");
        slides.push(await recording);
        moved.push(onSecond());
        await wait(400);
        tapAction("Back");
        await wait(1300);
      }
      console.log(`BENCH slide ${JSON.stringify({ idle, slides, moved })}`);
    })();
    return () => {
      stopped = true;
    };
  }, [rounds]);
  return null;
}

/** The same 30 answers as plain kit rows: a tap toggles a row, nothing else. */
function PlainList() {
  const [chosen, setChosen] = useState<string[]>([]);
  return (
    <Flex direction="column" overflowY="auto" h="100vh" w="600px" mx="auto" p="16px" data-part="plain-list">
      {names.map((name) => {
        const selected = chosen.includes(name);
        return (
          <Flex
            key={name}
            role="option"
            aria-selected={selected}
            h="32px"
            flexShrink={0}
            alignItems="center"
            gap="16px"
            cursor="pointer"
            onClick={() => setChosen((list) => (selected ? list.filter((n) => n !== name) : [...list, name]))}
          >
            <Text fontSize="17px">{name}</Text>
            {selected && <CheckIcon size={26} />}
          </Flex>
        );
      })}
    </Flex>
  );
}

export default function TraitSelection() {
  if (!alone) return <Text fontSize="sm">Open with ?section=trait-selection to see the whole screen.</Text>;
  if (params.get("plain") === "1") return <PlainList />;
  return (
    <Box position="fixed" inset={0} zIndex={1} display="flex" background="linear-gradient(308deg, #5B9C85 21.33%, #3E7F6D 33.42%, #1A2E73 87.76%)">
      <DimensionsProvider height="100vh" width="100vw">
        <VeltranoConfigContext.Provider value={config}>
          <SelectionCountsProvider>
            <SessionContextProvider cache={false}>
              <StartAtStep />
              <TraitSelectionView />
              {params.get("bench") === "slide" && <SlideBench />}
            </SessionContextProvider>
          </SelectionCountsProvider>
        </VeltranoConfigContext.Provider>
      </DimensionsProvider>
    </Box>
  );
}
