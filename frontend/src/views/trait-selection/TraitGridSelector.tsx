// A question's answers as a grid of glass buttons.
import { motion } from "motion/react";
import { memo, useState } from "react";
import type { SessionTrait, TraitValue } from "@/types/common";
import { panelPadding } from "@/src/globals";
import { GlassPanel, SDialog, SGrid, SIcon, SKitIcon, SMarkdown, SText, SView } from "@/src/components/scaled";
import { useScaledTheme } from "@/src/components/scaled/theme";
import { getTraitValues, isValueSelected, type TraitWithValues } from "@/src/utils/traits";
import { buttonTint } from "./glass";
import { SLIDE_SECONDS, getGridHeight, getSizes, getValueFontSize, gridCounts, type GridSizes } from "./traitSelection";

export interface TraitSelectorProps {
  group: TraitWithValues;
  getLanguageValue: (text?: TraitValue["title"] | null) => string | undefined;
  onSelect: (value: TraitValue) => void;
  selections: readonly SessionTrait[];
}

/** The round glow behind a chosen button. */
export function SelectionHighlighter({ selected }: { selected: boolean }) {
  const { color } = useScaledTheme();
  return (
    <motion.div
      aria-hidden
      data-part="highlighter"
      initial={false}
      animate={{ scale: selected ? 1 : 0 }}
      transition={{ duration: SLIDE_SECONDS, ease: "easeInOut" }}
      style={{
        position: "absolute",
        width: "150%",
        height: "150%",
        left: "-25%",
        top: "-25%",
        borderRadius: "9999px",
        background: color.primary,
        opacity: 0.1,
        pointerEvents: "none",
      }}
    />
  );
}

interface GridButtonProps {
  value: TraitValue;
  selected: boolean;
  sizes: GridSizes;
  learnMore: boolean;
  getLanguageValue: TraitSelectorProps["getLanguageValue"];
  onSelect: (value: TraitValue) => void;
}

const GridButton = memo(function GridButton({ value, selected, sizes, learnMore, getLanguageValue, onSelect }: GridButtonProps) {
  const { color } = useScaledTheme();
  const [open, setOpen] = useState(false);
  const title = getLanguageValue(value.title) ?? "";
  const fontSize = getValueFontSize(value, sizes);
  return (
    <GlassPanel
      role="button"
      aria-pressed={selected}
      data-selected={selected ? "true" : "false"}
      cursor="pointer"
      borderRadius={32}
      borderWidth={2}
      borderColor={selected ? color.primary : undefined}
      bg={buttonTint(selected)}
      p={8}
      alignItems="center"
      justifyContent="center"
      overflow="hidden"
      backdropFilter="none"
      // Its ring lies over its tint, as in any glass panel.
      isolation="isolate"
      onClick={() => onSelect(value)}
    >
      <SelectionHighlighter selected={selected} />
      {value.icon && <SKitIcon type={value.icon} fontSize={sizes.iconSize} />}
      <SView h="10%" flexShrink={1} />
      <SView minH={2.1 * fontSize} justifyContent="center" zIndex={1}>
        <SText fontSize={fontSize} fontWeight={600} textAlign="center">{title}</SText>
      </SView>
      {learnMore && (
        <>
          <SView
            position="absolute"
            top={10}
            right={10}
            zIndex={1}
            role="button"
            aria-label={`About ${title}`}
            onClick={(event) => {
              // Learning about an answer does not choose it.
              event.stopPropagation();
              setOpen(true);
            }}
          >
            <SIcon value="info" fontSize={20} />
          </SView>
          <SDialog open={open} onClose={() => setOpen(false)} w={800} p={50} title={title}>
            <SMarkdown value={getLanguageValue(value.description) ?? ""} noScroll />
          </SDialog>
        </>
      )}
    </GlassPanel>
  );
});

export function TraitGridSelector({ group, getLanguageValue, onSelect, selections }: TraitSelectorProps) {
  const values = getTraitValues(group);
  const { columns, rows } = gridCounts(values.length);
  const sizes = getSizes(values.length);
  return (
    <SGrid
      data-part="grid"
      columns={columns}
      gap={8}
      pt={8}
      pb={panelPadding}
      flexGrow={1}
      h={getGridHeight(rows)}
    >
      {values.map((value, index) => (
        <GridButton
          key={value.id ?? index}
          value={value}
          selected={isValueSelected(value, selections)}
          sizes={sizes}
          learnMore={!!group.learnMore}
          getLanguageValue={getLanguageValue}
          onSelect={onSelect}
        />
      ))}
    </SGrid>
  );
}
