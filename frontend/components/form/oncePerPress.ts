// The menu reports a press on a row twice: through its own selection (for the highlighted row)
// and through the row's click. The row's report is needed where the menu has no highlight (a
// touch without hover), so both are listened to and this keeps one of them. Its test fails first
// if an upgrade of the menu changes how often a press is reported.

/** Makes a chooser that passes each item on once per press: a repeat within the same task is dropped. */
export function createOncePerPress<T>(): (item: T, choose: (item: T) => void) => void {
  let justChosen: T | null = null;
  return (item, choose) => {
    if (justChosen === item) return;
    justChosen = item;
    setTimeout(() => {
      if (justChosen === item) justChosen = null;
    }, 0);
    choose(item);
  };
}
