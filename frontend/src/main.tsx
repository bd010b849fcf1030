import { createRoot } from "react-dom/client";
import { Root } from "./App";
import { startPage } from "./pageStart";

startPage();
createRoot(document.getElementById("root")!).render(<Root />);
