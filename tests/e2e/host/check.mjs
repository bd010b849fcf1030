// Judges one run of the end-to-end page. Usage: node check.mjs <results.json> <state.json> <mode>
import { readFileSync } from 'node:fs';
import assert from 'node:assert/strict';

const [resultsFile, stateFile, mode] = process.argv.slice(2);
const r = JSON.parse(readFileSync(resultsFile, 'utf8'));
const s = JSON.parse(readFileSync(stateFile, 'utf8'));
const failures = [];
function check(name, fn) {
  try {
    fn();
  } catch (error) {
    failures.push(name + ': ' + error.message.split('\n').slice(0, 6).join(' '));
  }
}
const refused = (name) => ({ ok: false, error: 'Command ' + name + ' not allowed by ACL' });

check('no failure inside the page', () => assert.equal(r.failure, undefined));
if (mode === 'restart') {
  check('local storage survives a restart', () => assert.equal(r.storageBefore, 'seen'));
} else if (mode === 'leave') {
  check('a page left for another is not kept in the back/forward cache', () => assert.equal(r.leftPagePersisted, 'false'));
  check('a transaction the left page had under way does not hold up the next page', () =>
    assert.equal(r.writeAfterLeaving, 'complete'));
} else {
  check('bridge present before the first page script', () => assert.equal(r.bridgeAtFirstScript, 'object'));
  check('labels of the calling page', () => assert.deepEqual(r.labels, { window: 'main', webview: 'main' }));
  check('bridge object is frozen', () => assert.equal(r.frozen, true));
  check('app.version', () => assert.deepEqual(r.version, { ok: true, value: '1.4.1' }));
  check('app.name', () => assert.deepEqual(r.name, { ok: true, value: 'Tessarine-Veltrano' }));
  check('app data folder', () => assert.match(r.appData, /\/com\.brindova\.desktop-application-veltrano$/));
  check('first run starts without stored data', () => assert.equal(r.storageBefore, null));
  check('event round trip', () =>
    assert.deepEqual(r.event, { event: 'E2E_PING', payload: { n: 1, text: 'hé' }, idMatches: true }));
  check('no events after unlisten', () => assert.equal(r.eventsAfterUnlisten, 1));
  check('window.close refused', () => assert.deepEqual(r.close, refused('window.close')));
  check('process.restart refused', () => assert.deepEqual(r.restart, refused('process.restart')));
  check('letter case of host commands', () =>
    assert.deepEqual(r.letterCase, { ok: false, error: 'Command Download_File not found' }));
  check('unknown operation', () => assert.deepEqual(r.unknown, { ok: false, error: 'Command fs.frobnicate not found' }));
  check('inject_js without string', () =>
    assert.deepEqual(r.injectWithoutString, {
      ok: false,
      error: 'invalid args `string` for command `inject_js`: command inject_js missing required key string',
    }));
  check('documents outside the scope', () => {
    assert.equal(r.documents.ok, false);
    assert.match(r.documents.error, /^Path is outside the file-system scope: '.*letter\.txt'$/);
  });
  check('relative escape outside the scope', () => assert.equal(r.escape.ok, false));
  check('cached file exists', () => assert.deepEqual(r.cachedExists, { ok: true, value: true }));
  check('update check answers a clear error', () => assert.equal(r.update.ok, false));
  check('local file URL', () => assert.match(r.clipUrl, /^http:\/\/127\.0\.0\.1:\d+\/[0-9a-f]{32}\//));
  check('range request', () => assert.deepEqual(r.range, { status: 206, contentRange: 'bytes 0-99/1000', length: 100 }));
  check('local file answers', () =>
    assert.deepEqual(r.fileStatuses, { whole: 200, outside: 403, dotdot: 403, symlink: 403, missing: 404, noSecret: 403 }));
  check('video plays and seeks from its local file URL', () =>
    assert.deepEqual(r.video, { duration: 2, width: 160, seekedTo: 1 }));
  check('download answers null', () => assert.deepEqual(r.download, { ok: true, value: null }));
  check('download outside the data folder', () => assert.equal(r.downloadOutside.ok, false));
  check('download progress events', () => {
    assert.ok(r.progress.count >= 1, 'no progress event');
    assert.deepEqual(r.progress.keys, ['path', 'total_bytes', 'transferred_bytes', 'percentage']);
    assert.equal(r.progress.path, r.appData + '/media/videos/downloaded.bin');
    assert.equal(r.progress.total, 2000000);
  });
  check('monitor', () => assert.deepEqual(r.monitor, { hasSize: true, scaleFactor: 1 }));
  check('windows', () => assert.deepEqual([...r.windows].sort(), ['e2etool', 'main']));
  check('web views', () =>
    assert.deepEqual(r.webviews, ['main@main', 'toolContent-e2etool@e2etool', 'toolTitle-e2etool@e2etool']));
  check('inject_js answers null', () => assert.deepEqual(r.inject, { ok: true, value: null }));
  check('inject_js with an unknown label answers null', () => assert.deepEqual(r.injectUnknown, { ok: true, value: null }));
  check('scripts ran in the content web view, in call order, once', () => {
    assert.equal(s.injected.length, 1);
    assert.match(s.injected[0].href, /^http:\/\/127\.0\.0\.1:\d+\/tool\.html$/);
    assert.equal(s.injected[0].seq, '12');
  });
  check('nothing was injected into main', () => assert.equal(r.injectedInMain, 'no'));
  check('outside page finds no bridge', () => {
    assert.equal(s.outside.bridge, 'undefined');
    assert.equal(s.outside.deliver, 'undefined');
  });
  check('outside page has no message channel', () => assert.deepEqual(s.outside, {
    bridge: 'undefined', deliver: 'undefined', channel: false,
  }));
  check('malformed messages with the page token are refused', () => assert.deepEqual(r.malformed, {
    badKind: { ok: false, error: 'Message refused: `kind` is not text' },
    consoleLevel: { ok: false, error: 'Message refused: `level` is not text' },
    consoleText: { ok: false, error: 'Message refused: `text` is not text' },
    deep: { ok: false, error: 'Message refused: it is nested deeper than 256 levels' },
    after: { ok: true, value: '1.4.1' },
  }));
  check('header page', () => {
    assert.equal(s.header.title, 'Tools & #1 100%');
    assert.equal(s.header.window, 'e2etool');
    assert.equal(s.header.webview, 'toolTitle-e2etool');
    assert.deepEqual(s.header.show, refused('window.show'));
    assert.deepEqual(s.header.listen, refused('event.listen'));
    assert.deepEqual(s.header.hide, { ok: true, value: null });
  });
  check('tool window shown, then hidden by its header', () => {
    assert.equal(r.shownVisible, true);
    assert.equal(r.hiddenByHeader, false);
  });
  check('own page stays on its origin', () => {
    assert.equal(r.stillHere, 'app://localhost');
    assert.deepEqual(s.away, []);
  });
}
if (failures.length) {
  console.error('host end-to-end (' + mode + ') failed:\n  ' + failures.join('\n  '));
  process.exit(1);
}
console.log('host end-to-end (' + mode + '): all checks passed');
