// The figures of the tap benchmark: per milestone, the tap-to-painted times against the
// choreography the screens are built to take, and what lies beyond it. No I/O here.

/**
 * Milliseconds each milestone is built to take from Next: a panel slides for 500 ms; the done
 * panel's checkmark starts 400 ms after the layout step and draws for 500 ms; the result screen
 * shows 1300 ms after the step, and the question screen then fades out for 500 ms.
 */
export const choreography: Record<string, number> = {
  "next question in place": 500,
  // Everything on the question screen still: the panels, and a background that changed fades in for
  // 400 ms, the one before it fades out once it has (400 ms more).
  "question screen at rest (same background)": 500,
  "question screen at rest (new background)": 400 + 400,
  "done panel in place": 500,
  "checkmark drawn": 400 + 500,
  "result screen shown": 1300,
  "question screen faded out": 1300 + 500,
};

/** The overhead's median each milestone may have. */
export const overheadTargetMs = 50;

export function median(values: number[]): number {
  if (!values.length) return NaN;
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

/** Nearest-rank percentile (p in 0..100). */
export function percentile(values: number[], p: number): number {
  if (!values.length) return NaN;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil((p / 100) * sorted.length) - 1))];
}

export type Row = { milestone: string; n: number; median: number; p95: number; choreography: number; overheadMedian: number; overheadP95: number };

export function summarize(samples: Record<string, number[]>): Row[] {
  return Object.entries(samples).map(([milestone, values]) => {
    const built = choreography[milestone] ?? 0;
    return {
      milestone, n: values.length, median: median(values), p95: percentile(values, 95), choreography: built,
      overheadMedian: median(values) - built, overheadP95: percentile(values, 95) - built,
    };
  });
}

const ms = (value: number) => (Number.isFinite(value) ? value.toFixed(1) : "-").padStart(8);

/** Where a transition's time goes, from its frames and the click's own work. */
export type Profile = { kind: string; clickWork: number[]; firstFrame: number[]; movingIntervals: number[]; restIntervals: number[] };

export type ProfileInput = { click: number; clickWorkDone: number | null; tap: number; frames: number[]; lastDrawn: number };

export function profileOf(kind: string, records: ProfileInput[]): Profile {
  const profile: Profile = { kind, clickWork: [], firstFrame: [], movingIntervals: [], restIntervals: [] };
  for (const record of records) {
    const { frames } = record;
    if (record.clickWorkDone !== null) {
      profile.clickWork.push(record.clickWorkDone - record.click);
      const first = frames.findIndex((time) => time >= record.clickWorkDone!);
      if (first >= 0 && first + 1 < frames.length) profile.firstFrame.push(frames[first + 1] - record.click);
    }
    for (let i = 1; i < frames.length; i++) {
      const interval = frames[i] - frames[i - 1];
      if (frames[i] <= record.tap) profile.restIntervals.push(interval);
      else if (frames[i - 1] >= record.click && frames[i] <= record.lastDrawn) profile.movingIntervals.push(interval);
    }
  }
  return profile;
}

export function formatProfile(profile: Profile): string {
  const line = (what: string, values: number[]) =>
    `  ${what.padEnd(46)} ${String(values.length).padStart(5)} ${ms(median(values))} ${ms(percentile(values, 95))}`;
  return [
    `${`where the time goes, ${profile.kind}`.padEnd(48)}     n   median      p95`,
    line("click → its own script work done", profile.clickWork),
    line("click → first frame after that painted", profile.firstFrame),
    line("frame interval while the screen moves", profile.movingIntervals),
    line("frame interval at rest, before the tap", profile.restIntervals),
  ].join("\n");
}

/** The table: one line per milestone, then the pointer's press-to-release time and the verdict line. */
export function formatTable(title: string, rows: Row[], pressToRelease: number[]): string {
  const width = Math.max(...rows.map((row) => row.milestone.length), 28);
  const lines = [
    title,
    `${"tap (pointer down) → painted".padEnd(width)}     n   median      p95  choreography  overhead median  overhead p95`,
    ...rows.map((row) =>
      `${row.milestone.padEnd(width)} ${String(row.n).padStart(5)} ${ms(row.median)} ${ms(row.p95)} ${ms(row.choreography)}      ${ms(row.overheadMedian)}        ${ms(row.overheadP95)}`),
    `${"(pointer down → release)".padEnd(width)} ${String(pressToRelease.length).padStart(5)} ${ms(median(pressToRelease))} ${ms(percentile(pressToRelease, 95))}`,
  ];
  const over = rows.filter((row) => !(row.overheadMedian <= overheadTargetMs));
  lines.push(over.length
    ? `overhead median over ${overheadTargetMs} ms: ${over.map((row) => `${row.milestone} (${row.overheadMedian.toFixed(1)} ms)`).join(", ")}`
    : `overhead median at most ${overheadTargetMs} ms for every milestone (largest ${Math.max(...rows.map((row) => row.overheadMedian)).toFixed(1)} ms)`);
  return lines.join("\n");
}
