declare module "textfit" {
  interface TextFitOptions {
    alignVert?: boolean;
    alignHoriz?: boolean;
    multiLine?: boolean;
    detectMultiLine?: boolean;
    minFontSize?: number;
    maxFontSize?: number;
    reProcess?: boolean;
    widthOnly?: boolean;
    alignVertWithFlexbox?: boolean;
  }
  export default function textFit(els: Element | Element[] | NodeListOf<Element>, options?: TextFitOptions): void;
}
