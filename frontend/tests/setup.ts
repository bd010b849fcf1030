import "@testing-library/jest-dom/vitest";
import { configure } from "@testing-library/react";

// waitFor and findBy give up after 1 s by default. A first use that loads a module (a drawing, the
// player, the markdown editor, the cloud client) or a save through a few renders takes longer than
// that while the C++ build and the browser tests share the machine, and the test then fails while
// the page was on its way to the right state.
configure({ asyncUtilTimeout: 10_000 });
