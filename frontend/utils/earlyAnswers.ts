// Answers asked for ahead of their reader: a page start that knows its questions asks them at once,
// and each reader finds its answer waiting instead of asking after the first drawing.

export type EarlyAnswers<T> = {
  /** Asks `question` now for every key not already waiting, for a reader expected within `ms` milliseconds. */
  ask(keys: Iterable<string>, ms: number, question: (key: string) => Promise<T>): void;
  /** The waiting answer of `key`, once and within its time (a failed one is asked again), else `question()`. */
  take(key: string, question: () => Promise<T>): Promise<T>;
  /** Drops the waiting answer of `key` (what it says is no longer so). */
  forget(key: string): void;
  clear(): void;
};

export function createEarlyAnswers<T>(): EarlyAnswers<T> {
  const kept = new Map<string, { answer: Promise<T>; until: number }>();
  return {
    ask(keys, ms, question) {
      const until = Date.now() + ms;
      for (const key of new Set(keys)) {
        if (kept.has(key)) continue;
        const answer = question(key);
        answer.catch(() => undefined);
        const entry = { answer, until };
        kept.set(key, entry);
        setTimeout(() => kept.get(key) === entry && kept.delete(key), ms);
      }
    },
    take(key, question) {
      const entry = kept.get(key);
      if (entry) {
        kept.delete(key);
        if (entry.until >= Date.now()) return entry.answer.catch(question);
      }
      return question();
    },
    forget: (key) => void kept.delete(key),
    clear: () => kept.clear(),
  };
}
