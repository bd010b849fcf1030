// The page's own navigation, behind a seam so tests can watch it.

export interface PageControl {
  reload(): void;
  /** Loads the given path of this origin afresh. */
  assign(path: string): void;
}

const browserPage: PageControl = {
  reload: () => window.location.reload(),
  assign: (path) => window.location.assign(path),
};

let installed: PageControl | undefined;

/** Installs a page control (tests); undefined restores the browser's. */
export function setPageControl(control: PageControl | undefined): void {
  installed = control;
}

export function getPageControl(): PageControl {
  return installed ?? browserPage;
}
