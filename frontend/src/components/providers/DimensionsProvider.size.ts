// Border-box size of an element, 0 until known. Stand-in until the kit's element-size hook is available.
import { useCallback, useEffect, useState } from "react";

export function useElementSize<T extends HTMLElement>() {
  const [node, setNode] = useState<T | null>(null);
  const [size, setSize] = useState({ height: 0, width: 0 });
  const ref = useCallback((el: T | null) => setNode(el), []);
  useEffect(() => {
    if (!node || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(([entry]) => {
      const box = entry.borderBoxSize?.[0];
      const width = box ? box.inlineSize : entry.contentRect.width;
      const height = box ? box.blockSize : entry.contentRect.height;
      setSize((old) => (old.width === width && old.height === height ? old : { height, width }));
    });
    observer.observe(node, { box: "border-box" });
    return () => observer.disconnect();
  }, [node]);
  return { ref, ...size };
}
