// The localcloud command line: one clear line and a non-zero exit on bad input; seeding is
// all or nothing and repeatable; accounts and the outbox.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { localcloudBin, writeSeed } from "./localcloud-process";

let work: string;
const run = (args: string[], env: Record<string, string> = {}) => {
  const r = spawnSync(localcloudBin, args, { encoding: "utf8", env: { ...process.env, ...env } });
  return { status: r.status, stdout: r.stdout, stderr: r.stderr };
};

beforeEach(() => {
  work = mkdtempSync(join(tmpdir(), "localcloud-cli-"));
});
afterEach(() => rmSync(work, { recursive: true, force: true }));

describe("localcloud command line", () => {
  it.each([
    ["no command", [], 2, "localcloud: missing command"],
    ["an unknown command", ["launch"], 2, "localcloud: unknown command 'launch'"],
    ["an unknown option", ["serve", "--colour"], 2, "localcloud: unknown option --colour"],
    ["a bad port", ["serve", "--port", "99999"], 2, "localcloud: invalid port '99999'"],
    ["user add without e-mail", ["user", "add", "--password-file", "x"], 2, "localcloud: user add needs --email"],
    ["a missing password file", ["user", "add", "--email", "a@example.test", "--password-file", "/nonexistent"], 1,
      "localcloud: cannot read password file '/nonexistent'"],
    ["seed of a missing folder", ["seed", "/nonexistent-seed"], 1, "localcloud: /nonexistent-seed: not a folder"],
  ])("refuses %s", (_case, args, status, line) => {
    const r = run([...args, "--data", join(work, "data")]);
    expect(r.status).toBe(status);
    expect(r.stderr.split("\n")[0]).toBe(line);
  });

  it("adds accounts from a password file and lists reset mails in the outbox", () => {
    const data = join(work, "data");
    writeFileSync(join(work, "pw"), "a-good-password\n");
    const added = run(["user", "add", "--email", "Staff@Example.test", "--password-file", join(work, "pw"), "--admin", "--data", data]);
    expect(added.status).toBe(0);
    expect(added.stdout.trim()).toMatch(/^[A-Za-z0-9_-]{20,}$/);
    writeFileSync(join(work, "short"), "abc\n");
    const short = run(["user", "add", "--email", "x@example.test", "--password-file", join(work, "short"), "--data", data]);
    expect(short.status).toBe(1);
    expect(short.stderr).toBe("localcloud: the password must have at least 6 characters\n");
    const outbox = run(["outbox", "--data", data]);
    expect(outbox.status).toBe(0);
    expect(outbox.stdout).toBe("");
  });

  it("reports a malformed document with its file and line and imports nothing of that seed", () => {
    const data = join(work, "data");
    const seed = join(work, "seed");
    writeSeed(seed, {
      documents: { Workspace: { good: { title: "Good" } } },
      users: [{ email: "op@example.test", passwordEnv: "CLI_OP_PASSWORD" }],
    });
    writeFileSync(join(seed, "documents", "Workspace", "bad.json"), '{\n  "title": "Bad",\n  "userIds": [1,, 2]\n}\n');
    const failed = run(["seed", seed, "--data", data], { CLI_OP_PASSWORD: "op-password-1" });
    expect(failed.status).toBe(1);
    expect(failed.stderr).toMatch(new RegExp(`^localcloud: ${seed}/documents/Workspace/bad\\.json:3: parse error`));
    expect(failed.stderr.trim().split("\n")).toHaveLength(1);

    rmSync(join(seed, "documents", "Workspace", "bad.json"));
    const first = run(["seed", seed, "--data", data], { CLI_OP_PASSWORD: "op-password-1" });
    expect(first.stdout).toBe("seeded 1 documents (1 changed), 0 files, 1 accounts\n");
    const again = run(["seed", seed, "--data", data], { CLI_OP_PASSWORD: "op-password-1" });
    expect(again.stdout).toBe("seeded 1 documents (0 changed), 0 files, 1 accounts\n");
    const unset = run(["seed", seed, "--data", data], { CLI_OP_PASSWORD: "" });
    expect(unset.status).toBe(1);
    expect(unset.stderr).toContain("the password setting CLI_OP_PASSWORD of op@example.test is not set");
  });
});
