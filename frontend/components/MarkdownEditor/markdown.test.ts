import { describe, expect, it } from "vitest";
import { dropContentDirectives, encodeMarkdown, escapeMarkup, parseMarkdown, plainMarkdownText } from "./markdown";

describe("parseMarkdown", () => {
  it.each([
    ["absent text", undefined, ""],
    ["null text", null, ""],
    ["plain text stays", "Hello **world**", "Hello **world**"],
    ["placeholder becomes a directive", "See {{content|abc123}} now", "See :content{id=abc123} now"],
    ["two placeholders on one line", "{{content|a}} and {{content|b}}", ":content{id=a} and :content{id=b}"],
    ["placeholder ends at the nearest }}", "{{content|a}}x}}", ":content{id=a}x}}"],
    ["placeholder never spans lines", "{{content|a\nb}}", "{{content|a\nb}}"],
    ["one <br> is one line break", "a<br>b", "a\nb"],
    ["<BR> in upper case is a line break", "a<BR>b", "a\nb"],
    ["<Br/> closed is a line break", "a<Br/>b", "a\nb"],
    ["<br /> with a space is a line break", "a<br />b", "a\nb"],
    ["<br> with attributes is not a line break", "a<br class=x>b", "a<br class=x>b"],
    ["three <br> collapse to two line breaks", "one<br><br><br>two", "one\n\ntwo"],
    ["many blank lines collapse to two", "a\n\n\n\n\nb", "a\n\nb"],
    ["two line breaks stay", "a\n\nb", "a\n\nb"],
    ["leading and trailing <br> are dropped", "<br>text<br>", "text"],
    ["surrounding white space is trimmed", "  \n text \t\n", "text"],
  ])("%s", (_name, input, expected) => {
    expect(parseMarkdown(input as string | undefined)).toBe(expected);
  });
});

describe("encodeMarkdown", () => {
  it.each([
    ["absent text", undefined, ""],
    ["plain text unchanged", "# Title\n\n- a\n- b", "# Title\n\n- a\n- b"],
    ["short directive becomes a placeholder", "x :content{#abc} y", "x {{content|abc}} y"],
    ["two directives on one line, text between unchanged", ":content{#a} mid text :content{#b}", "{{content|a}} mid text {{content|b}}"],
    ["id runs to the next }", ":content{#a-b_c}}", "{{content|a-b_c}}}"],
    ["quoted id form stays in editor form", ':content{id="abc"}', ':content{id="abc"}'],
    ["attribute form stays", ":content{id=abc}", ":content{id=abc}"],
  ])("%s", (_name, input, expected) => {
    expect(encodeMarkdown(input as string | undefined)).toBe(expected);
  });

  it("round-trips a stored text through the editor's short form", () => {
    const stored = "Intro {{content|s1}} and {{content|s2}}";
    const editorWrites = parseMarkdown(stored).replace(/:content\{id=([^}]*)\}/g, ":content{#$1}");
    expect(encodeMarkdown(editorWrites)).toBe(stored);
  });
});

describe("dropContentDirectives", () => {
  it.each([
    ["attribute form", "a :content{id=x} b", "a  b"],
    ["short form", ":content{#x}tail", "tail"],
    ["quoted form", 'p :content{id="x"}', "p "],
    ["other text untouched", "a {b} :other{c}", "a {b} :other{c}"],
  ])("%s", (_name, input, expected) => {
    expect(dropContentDirectives(input)).toBe(expected);
  });
});

describe("escapeMarkup", () => {
  it.each([
    ["text without tags is unchanged", "a **b** {c}", "a **b** {c}"],
    ["a tag becomes text", '<span onclick="x">t</span>', '\\<span onclick="x">t\\</span>'],
    ["an unclosed tag becomes text", "a <b>bold", "a \\<b>bold"],
    ["a lone angle bracket becomes text", "1 < 2", "1 \\< 2"],
    ["an escaped angle bracket stays as written", "a \\< b", "a \\< b"],
    ["an escaped backslash does not protect the tag after it", "\\\\<i>", "\\\\\\<i>"],
    ["the editor's underline mark stays", "<u>under</u>", "<u>under</u>"],
    ["an underline mark with attributes becomes text", "<u class=x>u</u>", "\\<u class=x>u</u>"],
    ["an upper-case underline mark becomes text", "<U>u</U>", "\\<U>u\\</U>"],
    ["a comment becomes text", "<!-- c -->", "\\<!-- c -->"],
    ["a trailing backslash stays", "end\\", "end\\"],
  ])("%s", (_name, input, expected) => {
    expect(escapeMarkup(input)).toBe(expected);
  });
});

describe("plainMarkdownText", () => {
  it.each([
    ["keeps the words and line breaks", "a <b>bold<br>next", false, "a <b>bold\nnext"],
    ["drops unfilled placeholders when asked", "x {{content|s}} y", true, "x  y"],
    ["keeps placeholders as stored otherwise", "x {{content|s}} y", false, "x {{content|s}} y"],
    ["absent text is empty", undefined, true, ""],
  ])("%s", (_name, input, drop, expected) => {
    expect(plainMarkdownText(input, drop)).toBe(expected);
  });
});
