// What the kiosk holds of the visitor session, read from the page. The session lives in memory only
// (the kiosk writes none of it to disk or to the cloud), so the probe reads the values the page's
// session and answer-count providers hand to the screens: from any element of the page up through
// React's tree of components to those providers.
import type { WebDriver } from "selenium-webdriver";

export type RecordedAnswer = { groupTitle: string; traitId?: string; title: string };
export type RouteStep = { key: string; type: string };
export type SessionState = {
  status: string;
  routeSteps: RouteStep[];
  session: { traits?: RecordedAnswer[]; lead?: Record<string, unknown> } | null;
};
export type AnswerCount = RecordedAnswer & { count: number };
export type KioskRecord = { session: SessionState; counts: AnswerCount[] };

const probe = `
  const start = document.querySelector("[data-screen]") || document.querySelector("#root button");
  const key = start && Object.keys(start).find((name) => name.startsWith("__reactFiber$"));
  let session = null, counts = null;
  for (let fiber = key ? start[key] : null; fiber; fiber = fiber.return) {
    const value = fiber.memoizedProps && fiber.memoizedProps.value;
    if (!value || typeof value !== "object") continue;
    if (!session && "routeSteps" in value && typeof value.mergeSession === "function")
      session = { status: value.status, routeSteps: value.routeSteps, session: value.session ?? null };
    if (!counts && Array.isArray(value.selectionCounts)) counts = value.selectionCounts;
  }
  return JSON.stringify({ session, counts });`;

/** The session as the kiosk holds it now, and the answer counts of the sessions ended so far. */
export async function kioskRecord(driver: WebDriver): Promise<KioskRecord> {
  const found = JSON.parse(String(await driver.executeScript(probe))) as { session: SessionState | null; counts: AnswerCount[] | null };
  if (!found.session || !found.counts) throw new Error("the page's session or answer counts could not be found");
  return { session: found.session, counts: found.counts };
}

/** The answers recorded for the session, as "question: answer". */
export const answerLines = (record: KioskRecord) =>
  (record.session.session?.traits ?? []).map((answer) => `${answer.groupTitle}: ${answer.title}`);

/** `after` holds `before`'s counts with each of `answers` counted once more. */
export function countsGrewBy(before: AnswerCount[], after: AnswerCount[], answers: RecordedAnswer[]): string[] {
  const line = (a: RecordedAnswer) => `${a.groupTitle}: ${a.title}`;
  const expected = new Map(before.map((count) => [line(count), count.count]));
  for (const answer of answers) expected.set(line(answer), (expected.get(line(answer)) ?? 0) + 1);
  const actual = new Map(after.map((count) => [line(count), count.count]));
  const problems: string[] = [];
  for (const [name, count] of expected) if (actual.get(name) !== count) problems.push(`${name}: ${actual.get(name) ?? 0}, not ${count}`);
  for (const name of actual.keys()) if (!expected.has(name)) problems.push(`${name}: counted, not answered`);
  return problems;
}
