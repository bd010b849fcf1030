// Drives the host through the bridge and reports every check as one console line,
// "E2E-RESULT <json>", which the test reads from the host's standard error.
const shell = window.__VELTRANO__;
const results = {};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function record(name, value) {
  results[name] = value;
}

async function settle(promise) {
  try {
    return { ok: true, value: await promise };
  } catch (error) {
    return { ok: false, error: typeof error === 'string' ? error : 'non-string rejection: ' + String(error) };
  }
}

async function until(check, what, ms = 30000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (await check()) return true;
    await sleep(100);
  }
  throw new Error('timed out waiting for ' + what);
}

/** The page's own small database. */
function openStore() {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open('e2e-leave', 1);
    request.onupgradeneeded = () => request.result.createObjectStore('items');
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

/** 'complete' once a write to the store has committed, else what stopped it. */
async function writeWithin(ms) {
  let timer;
  const timedOut = new Promise((resolve) => (timer = setTimeout(() => resolve('timed out'), ms)));
  const write = openStore().then((db) => new Promise((resolve) => {
    const transaction = db.transaction('items', 'readwrite');
    transaction.objectStore('items').put(1, 'x');
    transaction.oncomplete = () => resolve('complete');
    transaction.onabort = () => resolve('aborted: ' + transaction.error);
  }));
  const outcome = await Promise.race([write, timedOut]);
  clearTimeout(timer);
  return outcome;
}

/**
 * The first page leaves for another with a transaction under way (its requests follow one another,
 * as a sign-in client's polling does); the next page writes to the same store and reports.
 */
async function leaveWithTransactionUnderWay() {
  if (sessionStorage.getItem('e2e-left') === null) {
    const db = await openStore();
    addEventListener('pagehide', (event) => localStorage.setItem('e2e-left-persisted', String(event.persisted)));
    const store = db.transaction('items', 'readwrite').objectStore('items');
    const keepBusy = () => {
      store.get('x').onsuccess = keepBusy;
    };
    keepBusy();
    sessionStorage.setItem('e2e-left', 'yes');
    location.assign('/');
    return new Promise(() => {});   // this page does not report
  }
  record('leftPagePersisted', localStorage.getItem('e2e-left-persisted'));
  record('writeAfterLeaving', await writeWithin(10000));
}

async function run() {
  record('bridgeAtFirstScript', window.bridgeAtFirstScript);
  record('labels', { window: shell.windowLabel, webview: shell.webviewLabel });
  record('frozen', Object.isFrozen(shell));
  record('version', await settle(shell.invoke('app.version')));
  record('name', await settle(shell.invoke('app.name')));
  const dir = await shell.invoke('path.resolve_directory', { directory: 'appData' });
  record('appData', dir);
  const config = JSON.parse(await shell.invoke('fs.read_text_file', { path: 'e2e-config.json', base: 'appData' }));
  const server = 'http://127.0.0.1:' + config.port;
  const state = async () => (await fetch(server + '/state')).json();

  // Local storage survives restarts.
  record('storageBefore', localStorage.getItem('e2e-run'));
  localStorage.setItem('e2e-run', 'seen');
  if (config.mode === 'restart') return;
  if (config.mode === 'leave') return leaveWithTransactionUnderWay();

  // Events through the bridge.
  const got = [];
  const id = await shell.listen('E2E_PING', (e) => got.push(e));
  await shell.invoke('event.emit', { event: 'E2E_PING', payload: { n: 1, text: 'hé' } });
  await until(async () => got.length > 0, 'the event');
  record('event', { event: got[0].event, payload: got[0].payload, idMatches: got[0].id === id });
  await shell.unlisten('E2E_PING', id);
  await shell.invoke('event.emit', { event: 'E2E_PING', payload: { n: 2 } });
  await sleep(300);
  record('eventsAfterUnlisten', got.length);

  // Refusals with their texts.
  record('close', await settle(shell.invoke('window.close')));
  record('restart', await settle(shell.invoke('process.restart')));
  record('letterCase', await settle(shell.invoke('Download_File', { url: 'x', path: 'y' })));
  record('unknown', await settle(shell.invoke('fs.frobnicate', {})));
  record('injectWithoutString', await settle(shell.invoke('inject_js', { label: 'main' })));
  record('documents', await settle(shell.invoke('fs.read_text_file', { path: config.letter })));
  record('escape', await settle(shell.invoke('fs.exists', { path: '../../home/Documents/letter.txt', base: 'appData' })));
  record('cachedExists', await settle(shell.invoke('fs.exists', { path: 'media/videos/clip.bin', base: 'appData' })));
  record('update', await settle(shell.invoke('updater.check')));

  // Malformed messages sent with the page's own token (a page can reach the bridge's serialiser):
  // each is refused and the host goes on answering.
  const postAltered = (rewrite) => {
    const stringify = JSON.stringify;
    JSON.stringify = (value, ...rest) => {
      JSON.stringify = stringify;
      return rewrite(value, stringify);
    };
    return settle(shell.invoke('app.version'));
  };
  const deep = (n) => '['.repeat(n) + ']'.repeat(n);
  record('malformed', {
    badKind: await postAltered((m, s) => s({ ...m, kind: 5 })),
    consoleLevel: await postAltered((m, s) => s({ ...m, kind: 'console', level: 5, text: 'x' })),
    consoleText: await postAltered((m, s) => s({ ...m, kind: 'console', level: 'log', text: {} })),
    deep: await postAltered((m) => '{"kind":"invoke","name":"event.emit","token":"' + m.token +
      '","args":{"event":"E2E_DEEP","payload":' + deep(100000) + '}}'),
    after: await settle(shell.invoke('app.version')),
  });

  // Local files over the loopback listener.
  const clip = shell.convertFileSrc(dir + '/media/videos/clip.bin');
  record('clipUrl', clip);
  const partial = await fetch(clip, { headers: { Range: 'bytes=0-99' } });
  record('range', {
    status: partial.status,
    contentRange: partial.headers.get('content-range'),
    length: (await partial.arrayBuffer()).byteLength,
  });
  const status = async (url) => (await fetch(url)).status;
  record('fileStatuses', {
    whole: await status(clip),
    outside: await status(shell.convertFileSrc(config.letter)),
    dotdot: await status(clip.replace('/media/videos/clip.bin', '/%2e%2e/%2e%2e/home/Documents/letter.txt')),
    symlink: await status(shell.convertFileSrc(dir + '/docs/letter.txt')),
    missing: await status(shell.convertFileSrc(dir + '/media/none.bin')),
    noSecret: await status(clip.replace(/\/[0-9a-f]{32}\//, '/' + '0'.repeat(32) + '/')),
  });

  // The media engine plays and seeks a cached video through its local file URL.
  record('video', await new Promise((resolve) => {
    const video = document.createElement('video');
    video.muted = true;
    const timer = setTimeout(() => resolve({ error: 'timed out', readyState: video.readyState }), 20000);
    video.addEventListener('error', () => {
      clearTimeout(timer);
      resolve({ error: video.error ? video.error.code : 'unknown' });
    });
    video.addEventListener('loadedmetadata', () => {
      video.currentTime = 1;
    });
    video.addEventListener('seeked', () => {
      clearTimeout(timer);
      resolve({ duration: Math.round(video.duration), width: video.videoWidth, seekedTo: video.currentTime });
    });
    video.src = shell.convertFileSrc(dir + '/media/videos/clip.mp4');
    document.body.appendChild(video);
  }));

  // A download with progress events.
  const progress = [];
  const pid = await shell.listen('DOWNLOAD_PROGRESS', (e) => progress.push(e.payload));
  const target = dir + '/media/videos/downloaded.bin';
  record('download', await settle(shell.invoke('download_file', { url: server + '/slow.bin', path: target })));
  record('downloadOutside', await settle(shell.invoke('download_file', { url: server + '/slow.bin', path: config.letter })));
  await shell.unlisten('DOWNLOAD_PROGRESS', pid);
  record('progress', {
    count: progress.length,
    keys: progress.length ? Object.keys(progress[0]) : [],
    path: progress.length ? progress[0].path : null,
    total: progress.length ? progress[0].total_bytes : null,
  });

  // A tool window: header (own page) and content (outside page), both children of one window.
  const key = 'e2etool';
  const created = [];
  await shell.listen('WINDOW_CREATED', (e) => created.push(['window', e.payload.label]));
  await shell.listen('WEBVIEW_CREATED', (e) => created.push(['webview', e.payload.label]));
  const monitor = await shell.invoke('window.current_monitor');
  record('monitor', monitor && { hasSize: monitor.size.width > 0, scaleFactor: monitor.scaleFactor });
  await shell.invoke('window.create', {
    label: key,
    options: { alwaysOnTop: true, closable: false, decorations: false, resizable: false, skipTaskbar: true,
               visible: false, x: 100, y: 100, width: 600, height: 400 },
  });
  await until(async () => created.some((c) => c[1] === key), 'the window');
  const title = 'Tools & #1 100%';
  await shell.invoke('webview.create_webview', {
    window: key, label: 'toolTitle-' + key,
    options: { url: '/tool-header/?title=' + encodeURIComponent(title) + '&port=' + config.port, x: 0, y: 320, width: 600, height: 80 },
  });
  await shell.invoke('webview.create_webview', {
    window: key, label: 'toolContent-' + key,
    options: { url: server + '/tool.html', x: 0, y: 0, width: 600, height: 320, acceptFirstMouse: true },
  });
  await until(async () => created.filter((c) => c[0] === 'webview').length === 2, 'the web views');
  record('windows', await shell.invoke('window.get_all_windows'));
  record('webviews', (await shell.invoke('webview.get_all_webviews')).map((w) => w.label + '@' + w.window).sort());

  await until(async () => (await state()).contentLoaded, 'the tool page');
  await shell.invoke('inject_js', { label: 'toolContent-' + key, string: "window.seq = (window.seq || '') + '1';" });
  record('inject', await settle(shell.invoke('inject_js', {
    label: 'toolContent-' + key,
    // An absolute address, so that a script that landed in an own page would be reported too.
    string: "window.seq = (window.seq || '') + '2'; fetch('" + server +
      "/report?injected=' + encodeURIComponent(location.href) + '&seq=' + window.seq);",
  })));
  record('injectUnknown', await settle(shell.invoke('inject_js', { label: 'nobody', string: 'x()' })));
  await until(async () => (await state()).injected.length > 0, 'the injected script');
  record('injectedInMain', window.seq === undefined ? 'no' : 'yes');

  // The header page hides its own window once it is shown.
  await shell.invoke('window.show', { label: key });
  record('shownVisible', await shell.invoke('window.is_visible', { label: key }));
  // The test takes a screenshot of the shown tool window before the header hides it.
  await sleep(500);
  await fetch(server + '/report?toolShown=1');
  await until(async () => (await state()).toolShot, 'the screenshot of the tool window', 60000);
  await fetch(server + '/report?shown=1');
  await until(async () => (await state()).header, 'the header page');
  await sleep(300);
  record('hiddenByHeader', await shell.invoke('window.is_visible', { label: key }));

  // Own pages stay on their origin.
  window.open(server + '/away.html?via=open');
  const link = document.createElement('a');
  link.href = server + '/away.html?via=blank';
  link.target = '_blank';
  document.body.appendChild(link);
  link.click();
  location.href = server + '/away.html?via=location';
  await sleep(1500);
  record('stillHere', location.origin);
}

run()
  .catch((error) => record('failure', String(error && error.stack ? error.stack : error)))
  .finally(() => {
    document.getElementById('status').textContent = 'done';
    const list = document.getElementById('results');
    for (const [name, value] of Object.entries(results)) {
      const item = document.createElement('li');
      item.textContent = name + ': ' + JSON.stringify(value);
      item.className = name === 'failure' ? 'fail' : 'pass';
      list.appendChild(item);
    }
    console.log('E2E-RESULT ' + JSON.stringify(results));
  });
