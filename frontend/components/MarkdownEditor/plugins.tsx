import {
  BlockTypeSelect, BoldItalicUnderlineToggles, CreateLink, ListsToggle, headingsPlugin, linkDialogPlugin, linkPlugin,
  listsPlugin, thematicBreakPlugin, toolbarPlugin, type RealmPlugin,
} from "@mdxeditor/editor";

/** The editor's plugins: headings, links, lists and rules always; the formatting toolbar when editable. */
export function makePlugins(readOnly?: boolean, hideBlockTypes?: boolean): RealmPlugin[] {
  const plugins = [headingsPlugin(), linkDialogPlugin(), linkPlugin(), listsPlugin(), thematicBreakPlugin()];
  if (!readOnly) {
    plugins.push(
      toolbarPlugin({
        toolbarContents: () => (
          <>
            {!hideBlockTypes && <BlockTypeSelect />}
            <BoldItalicUnderlineToggles options={["Bold", "Italic", "Underline"]} />
            <ListsToggle options={["bullet", "number"]} />
            <CreateLink />
          </>
        ),
      }),
    );
  }
  return plugins;
}
