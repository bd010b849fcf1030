import { useState } from "react";
import "@/styles/shared.css";
import { DimensionsProvider } from "@/src/components/providers/DimensionsProvider";
import {
  GlassPanel, SButton, SCarousel, SCheckbox, SDialog, SDivider, SDropdown, SGrid, SIcon, SIconCircle, SKitIcon, SMarkdown,
  SText, SView,
} from "@/src/components/scaled";
import { ChevronRightIcon } from "@/components/icons";

export const title = "Scaled primitives";

// Shown alone, the section fills the window so that its scale is the window's; among the other
// sections it stays in its own full-height box.
const alone = new URLSearchParams(location.search).get("section") === "scaled-primitives";
const frame = alone ? ({ position: "fixed", inset: 0, h: "100vh", w: "100vw" } as const) : ({ position: "relative", h: "100vh", w: "100%" } as const);

const LONG = "A rather long welcome line that must shrink to stay inside its box";

function Slide({ n, color }: { n: number; color: string }) {
  return (
    <SView h="100%" w="100%" bg={color} alignItems="center" justifyContent="center" data-testid={`slide-${n}`}>
      <SText fontSize={60} fontWeight="bold">{`Slide ${n}`}</SText>
    </SView>
  );
}

function Arrow({ height, width }: { height?: number; width?: number }) {
  return <ChevronRightIcon style={{ height, width }} />;
}

function Circle({ color, size }: { color?: string; size?: number }) {
  return <ChevronRightIcon color={color} size={size} />;
}

export default function ScaledPrimitives() {
  const [open, setOpen] = useState(false);
  const [checked, setChecked] = useState<boolean | "indeterminate">(true);
  return (
    <DimensionsProvider {...frame} bg="gray.800" data-testid="dimensions">
      <SView p={20} gap={20} w="100%" overflow="auto">
        <SView direction="row" gap={20} alignItems="flex-start">
          <SView data-testid="view" h={100} w={200} p={10} gap={5} borderRadius={20} bg="teal.700" fontSize={20}>
            <SText>View</SText>
          </SView>
          <SButton data-testid="button" LeftIcon={Arrow}>Start</SButton>
          <SIcon data-testid="icon" value="info" fontSize={40} />
          <SIcon value="no-such-icon" />
          <SIconCircle data-testid="icon-circle" Icon={Circle} />
          <SCheckbox data-testid="checkbox" checked={checked} onChange={setChecked}>Agree</SCheckbox>
          <SButton data-testid="open-dialog" onClick={() => setOpen(true)}>Open dialog</SButton>
          <span data-testid="kit-icon"><SKitIcon type="agriculture" fontSize={50} /></span>
          <SDropdown
            data-testid="dropdown"
            placeholder="Select an item"
            options={[{ value: "a", label: "First" }, { value: "b", label: "Second" }]}
            w={250}
            h={40}
          />
        </SView>
        <SDivider data-testid="divider" />
        <SView direction="row" gap={20} h={120}>
          <SView data-testid="fit-box-a" w={300} h={120} bg="blackAlpha.500">
            <SText data-testid="fit-a" fitToWidth="100%" fitToHeight="one-line" fontSize={60}>{LONG}</SText>
          </SView>
          <SView data-testid="fit-box-d" w={150} h={120} bg="blackAlpha.500">
            <SText data-testid="fit-d" fitToWidth="100%" fitToHeight="one-line" fontSize={60}>{LONG}</SText>
          </SView>
          <SView data-testid="fit-box-b" w={200} h={60} bg="blackAlpha.500">
            <SText data-testid="fit-b" fitToWidth={200} fitToHeight={60} fontSize={60}>{LONG}</SText>
          </SView>
          <SView data-testid="fit-box-c" w={250} h={60} bg="blackAlpha.500">
            <SText data-testid="fit-c" fitToWidth={250} fitToHeight="one-line" fontSize={60} whiteSpace="nowrap">{["Fits", "on", "one", "line"]}</SText>
          </SView>
          <SDivider vertical data-testid="divider-v" />
          <GlassPanel data-testid="glass" w={200} h={120} p={15}><SText>Glass</SText></GlassPanel>
        </SView>
        <SGrid data-testid="grid" columns={3} gap={10} w={400}>
          {["a", "b", "c"].map((k) => <SView key={k} h={30} bg="whiteAlpha.300" />)}
        </SGrid>
        <SView direction="row" gap={20}>
          <SView data-testid="carousel-box" w={600} h={300}>
            <SCarousel>
              <Slide n={1} color="purple.700" />
              <Slide n={2} color="blue.700" />
              <Slide n={3} color="green.700" />
            </SCarousel>
          </SView>
          <SView w={300} h={300} data-testid="one-slide">
            <SCarousel><Slide n={9} color="red.700" /></SCarousel>
          </SView>
          <SMarkdown
            containerProps={{ w: 400, h: 300, "data-testid": "markdown" } as never}
            bodySize={18}
            value={"## Markdown\n\nRead [the guide](https://example.invalid/guide) here.<br>{{content|unfilled}}Done."}
          />
        </SView>
      </SView>
      <SDialog open={open} onClose={() => setOpen(false)} title="Dialog title" w={500} p={30}>
        <SText data-testid="dialog-body">Dialog body</SText>
      </SDialog>
    </DimensionsProvider>
  );
}
