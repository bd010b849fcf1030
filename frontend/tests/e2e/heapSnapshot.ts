// Heap snapshots of a Chromium page over the DevTools protocol, counted by constructor, for tests
// that walk the kiosk many times and check that what one walk leaves behind does not pile up.
import type { CDPSession } from "playwright-core";

export type HeapSnapshot = {
  snapshot: { meta: { node_fields: string[]; node_types: (string[] | string)[]; edge_fields: string[]; edge_types: (string[] | string)[] } };
  nodes: number[];
  edges: number[];
  strings: string[];
};

/** Collects garbage (twice: finalizers can free more) and takes a snapshot of the page's heap. */
export async function takeHeapSnapshot(cdp: CDPSession): Promise<HeapSnapshot> {
  await cdp.send("HeapProfiler.enable");
  await cdp.send("HeapProfiler.collectGarbage");
  await cdp.send("HeapProfiler.collectGarbage");
  const chunks: string[] = [];
  const onChunk = ({ chunk }: { chunk: string }) => chunks.push(chunk);
  cdp.on("HeapProfiler.addHeapSnapshotChunk", onChunk);
  try {
    await cdp.send("HeapProfiler.takeHeapSnapshot", { reportProgress: false });
  } finally {
    cdp.off("HeapProfiler.addHeapSnapshotChunk", onChunk);
  }
  return JSON.parse(chunks.join("")) as HeapSnapshot;
}

export type ConstructorCount = { count: number; size: number };

function fieldsOf(heap: HeapSnapshot) {
  const { node_fields: fields, node_types: types } = heap.snapshot.meta;
  return {
    width: fields.length,
    typeAt: fields.indexOf("type"),
    nameAt: fields.indexOf("name"),
    idAt: fields.indexOf("id"),
    sizeAt: fields.indexOf("self_size"),
    typeNames: types[fields.indexOf("type")] as string[],
  };
}

/** The kind a node is counted under (see countByConstructor). */
function kindOf(heap: HeapSnapshot, node: number): string {
  const { width, typeAt, nameAt, typeNames } = fieldsOf(heap);
  const type = typeNames[heap.nodes[node * width + typeAt]];
  const name = heap.strings[heap.nodes[node * width + nameAt]];
  return type === "object" || type === "native" ? name : type === "closure" ? "(closure)" : `(${type})`;
}

/**
 * Objects of a later snapshot of the same page that an earlier one did not hold (snapshot ids stay
 * with an object for the page's life), by kind: what survived everything done in between.
 */
export function newObjectsBetween(before: HeapSnapshot, after: HeapSnapshot): { counts: Map<string, number>; nodes: Map<string, number[]> } {
  const b = fieldsOf(before);
  const known = new Set<number>();
  for (let i = 0; i < before.nodes.length; i += b.width) known.add(before.nodes[i + b.idAt]);
  const a = fieldsOf(after);
  const counts = new Map<string, number>();
  const nodes = new Map<string, number[]>();
  for (let i = 0, n = 0; i < after.nodes.length; i += a.width, n++) {
    if (known.has(after.nodes[i + a.idAt])) continue;
    const kind = kindOf(after, n);
    counts.set(kind, (counts.get(kind) ?? 0) + 1);
    const list = nodes.get(kind) ?? [];
    if (list.length < 5) list.push(n);
    nodes.set(kind, list);
  }
  return { counts, nodes };
}

/**
 * Live objects by kind: "object" nodes by constructor name, DOM nodes as they are named (a node
 * outside the document shows as "Detached <name>"), closures as "(closure)", others by type.
 */
export function countByConstructor(heap: HeapSnapshot): Map<string, ConstructorCount> {
  const { node_fields: fields, node_types: types } = heap.snapshot.meta;
  const width = fields.length;
  const typeAt = fields.indexOf("type");
  const nameAt = fields.indexOf("name");
  const sizeAt = fields.indexOf("self_size");
  const typeNames = types[typeAt] as string[];
  const counts = new Map<string, ConstructorCount>();
  for (let i = 0; i < heap.nodes.length; i += width) {
    const type = typeNames[heap.nodes[i + typeAt]];
    const name = heap.strings[heap.nodes[i + nameAt]];
    const key = type === "object" || type === "native" ? name : type === "closure" ? "(closure)" : `(${type})`;
    const entry = counts.get(key) ?? { count: 0, size: 0 };
    entry.count += 1;
    entry.size += heap.nodes[i + sizeAt];
    counts.set(key, entry);
  }
  return counts;
}

export type Growth = { name: string; before: number; after: number; sizeBefore: number; sizeAfter: number };

/** The kinds whose count grew from one snapshot's counts to a later one's, most grown first. */
export function growthBetween(before: Map<string, ConstructorCount>, after: Map<string, ConstructorCount>): Growth[] {
  const rows: Growth[] = [];
  for (const [name, later] of after) {
    const earlier = before.get(name) ?? { count: 0, size: 0 };
    if (later.count > earlier.count) {
      rows.push({ name, before: earlier.count, after: later.count, sizeBefore: earlier.size, sizeAfter: later.size });
    }
  }
  return rows.sort((a, b) => b.after - b.before - (a.after - a.before));
}

/**
 * Retainer chains of a few live objects of kind `name` (as countByConstructor names them): for
 * each, the path of edge names and holder names back towards a root, up to `depth` steps, so a
 * leak can be read as "who keeps it".
 */
export function retainersOf(heap: HeapSnapshot, name: string | number[], samples = 3, depth = 12): string[] {
  const { node_fields: fields, node_types: ntypes, edge_fields: efields, edge_types: etypes } = heap.snapshot.meta;
  const width = fields.length;
  const ewidth = efields.length;
  const typeAt = fields.indexOf("type");
  const nameAt = fields.indexOf("name");
  const edgeCountAt = fields.indexOf("edge_count");
  const edgeTypeAt = efields.indexOf("type");
  const edgeNameAt = efields.indexOf("name_or_index");
  const edgeToAt = efields.indexOf("to_node");
  const typeNames = ntypes[typeAt] as string[];
  const edgeTypeNames = etypes[edgeTypeAt] as string[];
  const nodeCount = heap.nodes.length / width;

  // Reverse edges: for each node, the (holder, edge) pairs that point at it.
  const holders: { from: number; edge: number }[][] = Array.from({ length: nodeCount }, () => []);
  let edge = 0;
  for (let n = 0; n < nodeCount; n++) {
    const count = heap.nodes[n * width + edgeCountAt];
    for (let e = 0; e < count; e++, edge += ewidth) {
      const type = edgeTypeNames[heap.edges[edge + edgeTypeAt]];
      if (type === "weak" || type === "shortcut") continue;
      holders[heap.edges[edge + edgeToAt] / width].push({ from: n, edge });
    }
  }
  const label = (n: number) => {
    const type = typeNames[heap.nodes[n * width + typeAt]];
    const text = heap.strings[heap.nodes[n * width + nameAt]];
    return type === "object" || type === "native" ? text : `${type}:${text.slice(0, 40)}`;
  };
  const edgeLabel = (e: number) => {
    const type = edgeTypeNames[heap.edges[e + edgeTypeAt]];
    const value = heap.edges[e + edgeNameAt];
    return type === "element" || type === "hidden" ? `[${value}]` : heap.strings[value];
  };

  const chains: string[] = [];
  const picked = typeof name === "string" ? undefined : new Set(name);
  for (let n = 0; n < nodeCount && chains.length < samples; n++) {
    if (picked ? !picked.has(n) : kindOf(heap, n) !== name) continue;
    const steps: string[] = [label(n)];
    const seen = new Set([n]);
    let at = n;
    for (let d = 0; d < depth; d++) {
      const next = holders[at].find((h) => !seen.has(h.from) && label(h.from) !== "(Internal)");
      if (!next) break;
      seen.add(next.from);
      steps.push(`<-${edgeLabel(next.edge)}- ${label(next.from)}`);
      at = next.from;
    }
    chains.push(steps.join(" "));
  }
  return chains;
}
