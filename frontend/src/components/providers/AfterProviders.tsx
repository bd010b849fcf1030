// Holds the screens back by one commit, so that the providers above them have started.
import { startTransition, useEffect, useState, type ReactNode } from "react";

/**
 * Draws its children one commit after the providers above it, the placeholder until then. Their
 * effects (the listens, the loading run) start first, so the first drawing of the screens has what
 * they find at once, a cached start's finished loading among it, instead of the screens being
 * drawn and painted first and drawn again once the providers have caught up.
 */
export function AfterProviders({ children, placeholder }: { children: ReactNode; placeholder: ReactNode }) {
  const [started, setStarted] = useState(false);
  useEffect(() => startTransition(() => setStarted(true)), []);
  return started ? children : placeholder;
}
