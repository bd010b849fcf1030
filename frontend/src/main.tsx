import { createRoot } from "react-dom/client";
import { startTransition } from "react";
import { Root } from "./App";
import { startPage } from "./pageStart";

startPage();
// The first drawing (the logo while the account is looked up) yields to the page's other work as
// it goes: the sign-in client's look-up and the answers asked for ahead come in meanwhile, so the
// kiosk's own first drawing has them instead of drawing everything again once they come.
const root = createRoot(document.getElementById("root")!);
startTransition(() => root.render(<Root />));
