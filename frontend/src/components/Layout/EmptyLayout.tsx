import type { ComponentType } from "react";
import type { LayoutType } from "@/types/common";
import { Flex, Text } from "@/components/base";
import {
  ArrowsRightLeftIcon, DocumentTextIcon, ListBulletIcon, PhotoIcon, RectangleGroupIcon, TableCellsIcon,
  type HeroIconProps,
} from "@/components/icons";

/** The icon of each kind's empty placeholder. */
export const iconByLayoutType: Partial<Record<LayoutType, ComponentType<HeroIconProps>>> = {
  carousel: ArrowsRightLeftIcon,
  flex: RectangleGroupIcon,
  grid: TableCellsIcon,
  media: PhotoIcon,
  tabs: ListBulletIcon,
  text: DocumentTextIcon,
};

const captionByLayoutType: Partial<Record<LayoutType, string>> = {
  carousel: "Add items",
  flex: "Add layouts",
  grid: "Add layouts",
  media: "Add content",
  tabs: "Add tabs",
  text: "Add content",
};

/** What a container without children, a media node without media or a text node without text shows. */
export function EmptyLayout({ type }: { type?: LayoutType }) {
  const Icon = type && Object.hasOwn(iconByLayoutType, type) ? iconByLayoutType[type] : undefined;
  const caption = type && Object.hasOwn(captionByLayoutType, type) ? captionByLayoutType[type] : undefined;
  return (
    <Flex
      direction="column"
      flex={1}
      alignItems="center"
      justifyContent="center"
      borderWidth="1px"
      borderStyle="dashed"
      borderRadius="md"
      opacity={0.8}
      p="0.5rem"
      gap="0.5rem"
      data-empty-layout={type}
    >
      {Icon && <Icon />}
      {caption && <Text textAlign="center">{caption}</Text>}
    </Flex>
  );
}
