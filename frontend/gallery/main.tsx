// The kit gallery: every file in sections/ exports `title` and a default component.
// Browser tests open it at "/gallery/?section=<file name>" to show one section alone.
import { createRoot } from "react-dom/client";
import type { ComponentType } from "react";
import { GalleryProviders } from "./GalleryProviders";

type Section = { title: string; default: ComponentType };
const sections = import.meta.glob<Section>("./sections/*.tsx", { eager: true });

const only = new URLSearchParams(location.search).get("section");
const shown = Object.entries(sections)
  .map(([path, mod]) => ({ name: path.replace(/^.*\/(.*)\.tsx$/, "$1"), mod }))
  .filter(({ name }) => !only || name === only)
  .sort((a, b) => a.name.localeCompare(b.name));

function Gallery() {
  return (
    <GalleryProviders>
      {shown.map(({ name, mod: { title, default: Body } }) => (
        <section key={name} data-section={name} style={{ padding: 16 }}>
          <h2 style={{ fontSize: 14, opacity: 0.6, margin: "8px 0" }}>{title}</h2>
          <Body />
        </section>
      ))}
    </GalleryProviders>
  );
}

createRoot(document.getElementById("root")!).render(<Gallery />);
(window as unknown as { __galleryReady: boolean }).__galleryReady = true;
