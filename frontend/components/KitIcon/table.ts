// The lookup table of the illustration drawings: the placeholder (agriculture) travels in the
// page's shared script, every other drawing is a module of its own fetched on first use.
import type { ComponentType } from "react";
import type { SvgProps } from "./MakeSvg";

type Drawing = ComponentType<SvgProps>;
type DrawingModule = { default: Drawing };

const eager = import.meta.glob<DrawingModule>("./generated/AgricultureIcon.tsx", { eager: true });
const lazyModules = import.meta.glob<DrawingModule>(["./generated/*Icon.tsx", "!./generated/AgricultureIcon.tsx"]);

const nameOf = (path: string) => path.replace(/^.*\/(\w+)\.tsx$/, "$1");

export const placeholderDrawing: Drawing = Object.values(eager)[0]!.default;

export const drawingLoaders: Record<string, () => Promise<Drawing>> = {
  AgricultureIcon: async () => placeholderDrawing,
};
for (const [path, load] of Object.entries(lazyModules)) {
  drawingLoaders[nameOf(path)] = async () => (await load()).default;
}
