// Stored markdown that tries to become markup of its own, with a word each must still show.
// Used by the component tests and by the browser test of the markdown views.
// Each handler sets `window.__hostile`, so a test can tell whether any of them ran.
export const HOSTILE_MARKDOWN: [name: string, stored: string, visible: string][] = [
  ["an inline handler", 'Tap <span onclick="window.__hostile=1">here</span>', "here"],
  ["a covering style", '<div style="position:fixed;inset:0;background:red;z-index:9999">cover</div>', "cover"],
  ["a frame", '<iframe src="https://example.invalid/"></iframe> after', "after"],
  ["a script link as a tag", '<a href="javascript:window.__hostile=1">go</a>', "go"],
  ["a script link in markdown", "[go](javascript:window.__hostile=1)", "go"],
  ["a data link in markdown", "[data](data:text/html,<script>parent.__hostile=1</script>)", "data"],
  ["a disclosure widget", "<details open><summary>More</summary>hidden</details>", "More"],
  ["a script element", "<script>window.__hostile=1</script>text", "text"],
  ["an image with an error handler", '<img src=x onerror="window.__hostile=1">pic', "pic"],
  ["a self-closing tag with a handler", '<b onmouseover="window.__hostile=1"/>bold', "bold"],
  ["upper-case tags", '<SPAN ONCLICK="window.__hostile=1">loud</SPAN>', "loud"],
  ["a tag split over lines", '<span\nonclick="window.__hostile=1">split</span>', "split"],
  ["a tag after an escaped backslash", '\\\\<span onclick="window.__hostile=1">slash</span>', "slash"],
  ["an underline mark with a handler", '<u onclick="window.__hostile=1">under</u>', "under"],
  ["a line break with a handler", '<br onclick="window.__hostile=1">broken', "broken"],
  ["a comment", "<!-- hidden --> shown", "shown"],
  ["a markdown image", "![alt](https://example.invalid/x.png) caption", "caption"],
  ["an svg", '<svg onload="window.__hostile=1"><circle r="5"/></svg> svg', "svg"],
  ["a style element", "<style>*{display:none}</style> styled", "styled"],
  ["a tag in a code span", '`code` <span onclick="window.__hostile=1">after code</span>', "after code"],
];
