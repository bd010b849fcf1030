// A kiosk page for looking at visitor screens in the real host: the kiosk's own provider stack and
// screens, plus keys that put the session at a chosen step, so a result can be reached without the
// screens before it. Built only by the real-host screenshot scripts, never into the executable.
//   F5 … F8  a scene below (answers recorded, route steps set); F9 ends the session.
import { useEffect } from "react";
import { createRoot } from "react-dom/client";
import { Flex } from "@/components/base";
import { forceDark } from "@/components/theme";
import { AlertProvider } from "@/components/providers/AlertProvider";
import { AuthProvider } from "@/components/auth";
import type { SessionTrait, TemplateRoute } from "@/types/common";
import { Root } from "@/src/App";
import { startPage } from "@/src/pageStart";
import { DimensionsProvider } from "@/src/components/providers/DimensionsProvider";
import { VeltranoConfigProvider, useVeltranoConfig } from "@/src/components/providers/VeltranoConfigProvider";
import { LoadingProvider } from "@/src/components/providers/LoadingProvider";
import { SelectionCountsProvider } from "@/src/components/providers/SelectionCountsProvider";
import { SessionContextProvider, useSession } from "@/src/components/providers/SessionContextProvider";
import { TimeoutProvider } from "@/src/components/providers/TimeoutProvider";
import { ShortcutProvider } from "@/src/components/providers/ShortcutProvider";
import { Content } from "@/src/components/content/Content";
import { FileLoaderToast } from "@/src/components/FileLoader";
import { getFilledTraitMap, getTraitValues, makeAnswer } from "@/src/utils/traits";

type Scene = { steps: TemplateRoute[]; answers: [groupKey: number, valueIds: string[]][] };

const trait = (key: number): TemplateRoute => ({ key, type: "trait" });
const layout = (key: number): TemplateRoute => ({ key, type: "layout" });

/** The demo template's results, each with the answers that lead there. */
const scenes: Record<string, Scene> = {
  F5: {
    steps: [1, 2, 3, 4, 5, 6, 7].map(trait).concat(layout(1)),
    answers: [[1, ["role-student"]], [2, ["int-energy", "int-marine"]], [3, ["country-canada"]], [4, ["heard-school"]],
      [5, ["followup-yes"]], [6, ["temp-hot"]], [7, ["theme-sunset"]]],
  },
  F6: {
    steps: [trait(1), trait(2), trait(7), layout(21)],
    answers: [[1, ["role-family"]], [2, ["int-space", "int-robotics"]], [7, ["theme-ocean"]]],
  },
  F7: { steps: [trait(1), layout(99)], answers: [[1, ["role-other"]]] },
  F8: { steps: [layout(11)], answers: [] },
};

function SceneKeys() {
  const { templateDocs } = useVeltranoConfig();
  const { startSession, updateRouteSteps, mergeSession, endSession } = useSession();
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "F9") return endSession("early-button");
      const scene = scenes[event.key];
      if (!scene || !templateDocs) return;
      const map = getFilledTraitMap(templateDocs);
      const traits: SessionTrait[] = scene.answers.flatMap(([key, ids]) => {
        const group = map.get(key);
        if (!group) return [];
        return ids.flatMap((id) => getTraitValues(group).filter((value) => value.id === id).map((value) => makeAnswer(group, value)));
      });
      startSession();
      mergeSession({ traits });
      updateRouteSteps(scene.steps);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [templateDocs, startSession, updateRouteSteps, mergeSession, endSession]);
  return null;
}

function ScenePage() {
  return (
    <DimensionsProvider height="100vh" width="100vw">
      <Flex flex={1} {...forceDark}>
        <AlertProvider>
          <AuthProvider>
            <VeltranoConfigProvider cache>
              <LoadingProvider>
                <SelectionCountsProvider>
                  <SessionContextProvider cache={false}>
                    <TimeoutProvider>
                      <ShortcutProvider>
                        <Content />
                        <FileLoaderToast />
                        <SceneKeys />
                      </ShortcutProvider>
                    </TimeoutProvider>
                  </SessionContextProvider>
                </SelectionCountsProvider>
              </LoadingProvider>
            </VeltranoConfigProvider>
          </AuthProvider>
        </AlertProvider>
      </Flex>
    </DimensionsProvider>
  );
}

startPage();
createRoot(document.getElementById("root")!).render(<Root><ScenePage /></Root>);
