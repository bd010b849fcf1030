// A question's answers as a scrolling list, with the most chosen answers on top and an A-Z column.
import { memo, useEffect, useRef } from "react";
import type { TraitValue } from "@/types/common";
import { panelPadding } from "@/src/globals";
import { useScale } from "@/src/components/providers/DimensionsProvider";
import { useSelectionCounts } from "@/src/components/providers/SelectionCountsProvider";
import { useSession } from "@/src/components/providers/SessionContext";
import { SDivider, SKitIcon, SText, SView } from "@/src/components/scaled";
import { useScaledTheme } from "@/src/components/scaled/theme";
import { AnimatedCheckmark } from "@/src/components/action/AnimatedCheckmark";
import { getTraitValues, isValueSelected } from "@/src/utils/traits";
import { useElementSize } from "@/utils/resizeObserverUtils";
import {
  ALPHABET, getAlphaScrollTop, getCountedValue, getFrequentSelections, getLetterHeight, isTitleSelected, listItemHeight,
} from "./traitSelection";
import type { TraitSelectorProps } from "./TraitGridSelector";

interface ListItemProps {
  value: TraitValue;
  title: string;
  selected: boolean;
  onSelect: (value: TraitValue) => void;
}

export const ListItem = memo(function ListItem({ value, title, selected, onSelect }: ListItemProps) {
  const { color } = useScaledTheme();
  return (
    <SView
      role="option"
      aria-selected={selected}
      direction="row"
      h={listItemHeight}
      flexShrink={0}
      borderRadius={8}
      cursor="pointer"
      alignItems="center"
      gap={16}
      onClick={() => onSelect(value)}
    >
      {value.icon && <SKitIcon type={value.icon} fontSize={40} />}
      <SText fontSize={16}>{title}</SText>
      {selected && <AnimatedCheckmark checked size={0.8 * listItemHeight} duration={250} stroke={color.primary} />}
    </SView>
  );
});

/** The answers of this question that were chosen most often in this kiosk's ended sessions. */
export function FrequentSelections({ group, getLanguageValue, onSelect, selections }: TraitSelectorProps) {
  const { selectionCounts } = useSelectionCounts();
  const { color } = useScaledTheme();
  const frequent = getFrequentSelections(selectionCounts, group);
  if (frequent.length === 0) return null;
  return (
    <SView pt={8} data-part="frequent">
      <SText fontWeight="bold" color={color.primary} fontSize={15}>Frequently Selected</SText>
      {frequent.map((count, index) => {
        const value = getCountedValue(group, count);
        if (!value) return null;
        return (
          <ListItem
            key={`${count.title}-${index}`}
            value={value}
            title={getLanguageValue(value.title) ?? ""}
            selected={isTitleSelected(count.title, selections)}
            onSelect={onSelect}
          />
        );
      })}
      <SDivider mt={6} mr={20} w="auto" />
    </SView>
  );
}

/** The letters A to Z beside the list; pressing one scrolls the list. */
export function AlphaScroller({ onLetter }: { onLetter: (letter: string) => void }) {
  const { ref, height } = useElementSize<HTMLDivElement>();
  const letterHeight = getLetterHeight(height);
  return (
    <SView
      ref={ref}
      data-part="alpha-scroller"
      cursor="pointer"
      mt={8}
      mb={panelPadding}
      overflow="hidden"
      justifyContent="space-between"
      alignItems="center"
      flexShrink={0}
    >
      {ALPHABET.map((letter) => (
        <SView
          key={letter}
          as="span"
          role="button"
          aria-label={letter}
          onPointerDown={() => onLetter(letter)}
          style={{ fontSize: `${letterHeight}px`, lineHeight: `${letterHeight}px`, height: `${letterHeight}px` }}
          alignItems="center"
        >
          {letter}
        </SView>
      ))}
    </SView>
  );
}

export function TraitListSelector({ group, getLanguageValue, onSelect, selections }: TraitSelectorProps) {
  const scale = useScale();
  const { status } = useSession();
  const list = useRef<HTMLDivElement | null>(null);
  const top = useElementSize<HTMLDivElement>();
  const values = getTraitValues(group);

  // A session that ends leaves the list at its top for the next visitor.
  useEffect(() => {
    if (status !== "active") list.current?.scrollTo?.({ top: 0 });
  }, [status]);

  const onLetter = (letter: string) => {
    const titles = values.map((value) => getLanguageValue(value.title));
    const target = getAlphaScrollTop(titles, letter, top.ref.current?.offsetHeight ?? top.height, scale);
    if (target !== undefined) list.current?.scrollTo?.({ top: target });
  };

  return (
    <SView flex={1} minH={0} overflow="hidden" data-part="list">
      <SDivider />
      <SView direction="row" flex={1} minH={0}>
        <SView ref={list} flex={1} minH={0} overflowY="auto" overflowX="hidden" data-part="list-scroll">
          <SView ref={top.ref} flexShrink={0}>
            {group.showFrequentSelections && (
              <FrequentSelections group={group} getLanguageValue={getLanguageValue} onSelect={onSelect} selections={selections} />
            )}
            <SView h={8} flexShrink={0} />
          </SView>
          {values.map((value, index) => (
            <ListItem
              key={value.id ?? index}
              value={value}
              title={getLanguageValue(value.title) ?? ""}
              selected={isValueSelected(value, selections)}
              onSelect={onSelect}
            />
          ))}
        </SView>
        {group.alphaScroll && <AlphaScroller onLetter={onLetter} />}
      </SView>
    </SView>
  );
}
