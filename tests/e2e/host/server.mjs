// The test's loopback server: serves the outside tool page and a slow download, and collects what
// the pages report. Usage: node server.mjs <file to write the port into>
import { createServer } from 'node:http';
import { writeFileSync } from 'node:fs';

const state = { contentLoaded: false, outside: null, injected: [], shown: false, header: null, away: [] };

const toolPage = `<!doctype html><html><head><meta charset="utf-8"><title>Outside tool</title></head>
<body style="margin:0;background:#f3e9d2;font:24px sans-serif"><p style="padding:20px">Outside tool page</p>
<script>
(async () => {
  const r = { bridge: typeof window.__VELTRANO__, deliver: typeof window.__VELTRANO_EVENT__ };
  const ch = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.veltrano;
  r.channel = !!ch;
  const post = async (text) => {
    try { return await ch.postMessage(text); }
    catch (e) { return 'threw ' + e; }
  };
  // An outside page has no channel; were there one, malformed messages must not end the host.
  if (ch) {
    r.service = await post(JSON.stringify({ kind: 'invoke', name: 'window.hide', args: {} }));
    r.badKind = await post('{"kind":5,"name":"app.version"}');
    r.nullKind = await post('{"kind":null}');
    r.empty = await post('{}');
  }
  await fetch('/report?outside=' + encodeURIComponent(JSON.stringify(r)));
  await fetch('/report?contentLoaded=1');
})();
</script></body></html>`;

const server = createServer((req, res) => {
  const url = new URL(req.url, 'http://127.0.0.1');
  const cors = { 'Access-Control-Allow-Origin': '*', 'Cache-Control': 'no-store' };
  if (url.pathname === '/state') {
    res.writeHead(200, { ...cors, 'Content-Type': 'application/json' });
    res.end(JSON.stringify(state));
  } else if (url.pathname === '/report') {
    const q = url.searchParams;
    if (q.has('contentLoaded')) state.contentLoaded = true;
    if (q.has('outside')) state.outside = JSON.parse(q.get('outside'));
    if (q.has('injected')) state.injected.push({ href: q.get('injected'), seq: q.get('seq') });
    if (q.has('shown')) state.shown = true;
    if (q.has('toolShown')) state.toolShown = true;
    if (q.has('toolShot')) state.toolShot = true;
    if (q.has('header')) state.header = JSON.parse(q.get('header'));
    res.writeHead(204, cors);
    res.end();
  } else if (url.pathname === '/tool.html') {
    res.writeHead(200, { 'Content-Type': 'text/html' });
    res.end(toolPage);
  } else if (url.pathname === '/slow.bin') {
    const chunk = Buffer.alloc(100000, 7);
    const chunks = 20;
    res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': chunk.length * chunks });
    let sent = 0;
    const timer = setInterval(() => {
      res.write(chunk);
      if (++sent === chunks) {
        clearInterval(timer);
        res.end();
      }
    }, 40);
  } else if (url.pathname === '/away.html') {
    state.away.push(url.searchParams.get('via'));
    res.writeHead(200, { 'Content-Type': 'text/html' });
    res.end('<p>away</p>');
  } else {
    res.writeHead(404, cors);
    res.end();
  }
});

server.listen(0, '127.0.0.1', () => writeFileSync(process.argv[2], String(server.address().port)));
