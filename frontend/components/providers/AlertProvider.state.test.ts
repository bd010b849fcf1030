import { describe, expect, it } from "vitest";
import { getAlertResult, newAlertRequests, type AlertAnswer, type AlertType } from "./AlertProvider.state";

describe("alert results", () => {
  it.each([
    ["Alert", "ok", "", true],
    ["Alert", "dismiss", "", undefined],
    ["Confirm", "ok", "", true],
    ["Confirm", "cancel", "", false],
    ["Confirm", "dismiss", "", undefined],
    ["Prompt", "ok", "typed", "typed"],
    ["Prompt", "ok", "", ""],
    ["Prompt", "cancel", "typed", undefined],
    ["Prompt", "dismiss", "typed", undefined],
  ] as const)("%s answered %s with %j gives %j", (type, answer, text, expected) => {
    expect(getAlertResult(type as AlertType, answer as AlertAnswer, text)).toBe(expected);
  });
});

describe("alert requests", () => {
  it("settles a replaced request with undefined and keeps the newer one on screen", async () => {
    const requests = newAlertRequests<object>();
    const first = requests.open("Confirm", "first?", {});
    const firstId = requests.current()!.id;
    const second = requests.open("Confirm", "second?", {});
    await expect(first).resolves.toBeUndefined();
    expect(requests.current()!.message).toBe("second?");
    requests.answer(firstId, "ok");
    expect(requests.current()!.message).toBe("second?");
    requests.answer(requests.current()!.id, "cancel");
    await expect(second).resolves.toBe(false);
    expect(requests.current()).toBeUndefined();
  });

  it("answers only once and tells subscribers", async () => {
    const requests = newAlertRequests<object>();
    let calls = 0;
    requests.subscribe(() => calls++);
    const answer = requests.open("Prompt", "name?", {});
    const id = requests.current()!.id;
    requests.answer(id, "ok", "Ann");
    requests.answer(id, "cancel");
    await expect(answer).resolves.toBe("Ann");
    expect(calls).toBe(2);
  });

  it("settles the shown request with undefined on dispose", async () => {
    const requests = newAlertRequests<object>();
    const answer = requests.open("Alert", "hi", {});
    requests.dispose();
    await expect(answer).resolves.toBeUndefined();
  });
});
