import { useEffect, useState } from "react";

/** The browser's online flag: true when it reports none, false without a navigator. */
export function readOnline(): boolean {
  if (typeof navigator === "undefined") return false;
  return typeof navigator.onLine === "boolean" ? navigator.onLine : true;
}

/** True while the browser reports a network connection. */
export function useOnline(): boolean {
  const [online, setOnline] = useState(readOnline);
  useEffect(() => {
    const up = () => setOnline(true);
    const down = () => setOnline(false);
    window.addEventListener("online", up);
    window.addEventListener("offline", down);
    return () => {
      window.removeEventListener("online", up);
      window.removeEventListener("offline", down);
    };
  }, []);
  return online;
}
