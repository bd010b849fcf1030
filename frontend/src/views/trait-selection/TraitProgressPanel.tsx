// The left-hand panel: greeting, visitor names and the answers given so far; a tap on an answer
// goes back to its question.
import { AnimatePresence, motion } from "motion/react";
import { memo, useEffect, useMemo, useRef, type ComponentType } from "react";
import { UsersIcon } from "@/components/icons";
import { KitIcon } from "@/components/KitIcon";
import type { TemplateRoute } from "@/types/common";
import { useScale } from "@/src/components/providers/DimensionsProvider";
import { useVeltranoConfig } from "@/src/components/providers/VeltranoConfigProvider";
import { GlassPanel, SDivider, SGrid, SIconCircle, SText, SView, type SViewProps } from "@/src/components/scaled";
import { useTraitsWithSelections } from "@/src/components/trait-selection/useTraits";
import { getTitleText, getTraitValues, isValueSelected, type TraitWithSelections } from "@/src/utils/traits";
import { useElementSize } from "@/utils/resizeObserverUtils";
import { GlassBackdrop } from "./GlassBackdrop";
import {
  SLIDE_SECONDS, getEntryIcon, getGreetingLine, getProgressCaption, getProgressHeader, getSelectedValues,
} from "./traitSelection";

const slide = { duration: SLIDE_SECONDS, ease: "easeInOut" } as const;
const UNCHOSEN = "#C5C5C588";

/** A badge icon drawing one illustration; one component per key, so a badge is not redrawn anew. */
const badgeIcons = new Map<string, ComponentType<{ color?: string; size?: number }>>();
function badgeIcon(type: string) {
  let icon = badgeIcons.get(type);
  if (!icon) {
    icon = function Badge({ color, size }: { color?: string; size?: number }) {
      return <KitIcon type={type} size={`${size ?? 16}px`} color={color} />;
    };
    badgeIcons.set(type, icon);
  }
  return icon;
}

function UsersBadge({ color, size }: { color?: string; size?: number }) {
  return <UsersIcon color={color} size={size} />;
}

interface EntryProps {
  entry: TraitWithSelections;
  onTap: (step: TemplateRoute) => void;
}

/** An answered question: all values of a multiple-choice group, or the chosen value of a single one. */
export function ProgressStep({ entry, onTap }: EntryProps) {
  const values = getTraitValues(entry);
  if (entry.isMulti) {
    return (
      <SView gap={10} cursor="pointer" onClick={() => onTap(entry.step)} data-part="progress-entry">
        <SText fontSize={12} fontWeight={600}>{getProgressCaption(entry)}</SText>
        <SGrid columns={2} gap={5}>
          {values.map((value, index) => (
            <SText
              key={value.id ?? index}
              fontSize={13}
              color={isValueSelected(value, entry.selected) ? "white" : UNCHOSEN}
            >
              {`• ${getTitleText(value.title) ?? ""}`}
            </SText>
          ))}
        </SGrid>
      </SView>
    );
  }
  const chosen = getSelectedValues(entry, entry.selected)[0];
  if (!chosen) return null;
  return (
    <SView direction="row" gap={10} cursor="pointer" alignItems="center" onClick={() => onTap(entry.step)} data-part="progress-entry">
      <SIconCircle Icon={badgeIcon(getEntryIcon(entry, chosen))} />
      <SView gap={2} minW={0} flexShrink={1}>
        <SText fontSize={13}>{getProgressCaption(entry)}</SText>
        <SText fontSize={20} fontWeight={600} whiteSpace="nowrap" overflow="hidden" textOverflow="ellipsis">
          {getTitleText(chosen.title) ?? ""}
        </SText>
      </SView>
    </SView>
  );
}

/** Moves a part out sideways (by its own width), fading it, and takes it out of the flow. */
function SwapPart({ shown, out, children, ...props }: SViewProps & { shown: boolean; out: "left" | "right" }) {
  return (
    <motion.div
      initial={false}
      animate={{ x: shown ? "0%" : out === "left" ? "-100%" : "100%", opacity: shown ? 1 : 0 }}
      transition={slide}
      style={shown ? { position: "relative" } : { position: "absolute", top: 0, left: 0, right: 0, pointerEvents: "none" }}
      aria-hidden={!shown}
    >
      <SView {...props}>{children}</SView>
    </motion.div>
  );
}

export type TraitProgressPanelProps = Omit<SViewProps, "children"> & {
  goBackTo: (step: TemplateRoute) => void;
};

export const TraitProgressPanel = memo(function TraitProgressPanel({ goBackTo, ...props }: TraitProgressPanelProps) {
  const scale = useScale();
  const { facility, templateDocs } = useVeltranoConfig();
  const template = templateDocs?.template;
  const traits = useTraitsWithSelections(true);
  const entries = useMemo(() => traits.filter((entry) => !entry.leadField), [traits]);
  const names = facility?.visitorNames?.filter((name) => typeof name === "string") ?? [];
  const completed = entries.length > 0;
  const showNames = !completed && names.length > 0;

  const content = useElementSize<HTMLDivElement>();
  const answers = useElementSize<HTMLDivElement>();
  const list = useRef<HTMLDivElement | null>(null);
  // The newest answer stays in view.
  useEffect(() => {
    list.current?.scrollTo?.({ top: answers.height, behavior: "smooth" });
  }, [answers.height]);

  return (
    <SView maxH={450} flexShrink={0} position="relative" data-part="progress" {...props}>
      <GlassPanel
        position="absolute"
        top={0}
        left={0}
        w="100%"
        h={content.height / scale}
        transition="height 0.5s"
        backdropFilter="none"
        isolation="isolate"
        bg="transparent"
        aria-hidden
      >
        <GlassBackdrop tinted />
      </GlassPanel>
      <SView ref={content.ref} p={20} pb={0} overflow="hidden" minH={0}>
        <SView mb={20} flexShrink={0}>
          <SText fontWeight="bold" fontSize={60} fitToWidth="100%" fitToHeight={80}>
            {getProgressHeader(facility, template)}
          </SText>
        </SView>
        <SView position="relative" flexShrink={0}>
          <SwapPart shown={!showNames} out="right">
            <SText fontSize={22} data-part="greeting">{getGreetingLine(template)}</SText>
          </SwapPart>
          {names.length > 0 && (
            <SwapPart shown={showNames} out="left" direction="row" gap={10} data-part="visitor-names">
              <SIconCircle Icon={UsersBadge} />
              <SView gap={5} mt={7}>
                {names.map((name, index) => <SText key={`${name}-${index}`} fontSize={20}>{name}</SText>)}
              </SView>
            </SwapPart>
          )}
        </SView>
        <motion.div
          initial={false}
          animate={{ x: completed ? "0%" : "100%", opacity: completed ? 1 : 0 }}
          transition={slide}
          style={{ flexShrink: 0 }}
        >
          <SDivider />
        </motion.div>
        <SView ref={list} overflowY="auto" overflowX="hidden" minH={0} flexShrink={1} data-part="answers">
          <SView ref={answers.ref} gap={20} py={completed ? 20 : 0} flexShrink={0}>
            <AnimatePresence initial={false}>
              {entries.map((entry) => (
                <motion.div
                  key={`${entry.step.key}`}
                  initial={{ x: "100%", y: "-40%", opacity: 0 }}
                  animate={{ x: "0%", y: "0%", opacity: 1 }}
                  exit={{ x: "100%", y: "-40%", opacity: 0 }}
                  transition={slide}
                >
                  <ProgressStep entry={entry} onTap={goBackTo} />
                </motion.div>
              ))}
            </AnimatePresence>
          </SView>
        </SView>
      </SView>
    </SView>
  );
});
