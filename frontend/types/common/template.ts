// The inner structures of a template: trait groups, the routing tree and result layouts.
import type { KitIconType } from "@/components/KitIcon/kitIconType";
import type { DBProps, MultiLanguageString } from "./sharedTypes";

export type { KitIconType };

/**
 * A numbered map as stored: keys are whole numbers written as text ("1", "2", ...).
 * References to an entry hold the key as a number.
 */
export type NumberedMap<T> = Record<string, T>;

// ---- Trait groups ----

/** Only "background" is acted on; other values have no effect. */
export type TraitGroupControl = "background" | (string & {});

export type TraitDisplayType = "grid" | "list" | "select";

export interface TraitValue {
  id?: string;
  title?: MultiLanguageString;
  subtitle?: MultiLanguageString;
  /** Markdown. */
  description?: MultiLanguageString;
  icon?: KitIconType;
  /** Media id. */
  media?: string;
  /** Font size of the grid button in design units. */
  size?: number;
}

export interface ITraitFields {
  title: MultiLanguageString;
  titleDisplay?: MultiLanguageString;
  helpText?: MultiLanguageString;
  values: TraitValue[];
  isMulti?: boolean;
  /** "grid" when absent or unknown. */
  displayType?: TraitDisplayType | (string & {});
  control?: TraitGroupControl;
  /** Media id. */
  media?: string;
  icon?: KitIconType;
  learnMore?: boolean;
  alphaScroll?: boolean;
  showFrequentSelections?: boolean;
  /** Drop-down questions only: the lead property the answer fills. */
  leadField?: string;
}

/** Collection `traits2`: one question. */
export interface ITrait extends DBProps, ITraitFields {}

/** Entry of a template's `traitMap`: the trait document's id plus overrides of its fields. */
export interface TraitWrapper extends Partial<ITraitFields> {
  id?: string;
}

// ---- Routing tree ----

export type TemplateRouteType = "trait" | "layout";

export interface TemplateRoute {
  /** A `traitMap` key for "trait", a `layoutMap` key for "layout". */
  key: number;
  type: TemplateRouteType;
}

export interface TemplateRouting extends TemplateRoute {
  default?: TemplateRouting;
  valueRoutes?: TemplateValueRoute[];
}

export interface TemplateValueRoute {
  /** `TraitValue` ids. */
  fromIds: string[];
  to: TemplateRouting;
}

// ---- Result layouts ----

export type LayoutType =
  | "carousel" | "flex" | "greeting" | "grid" | "media"
  | "selected-traits" | "tabs" | "text" | "tool" | "trait";

/** A CSS font weight. */
export type TextFontWeight = number | string;

export interface LayoutStyle {
  background?: {
    mediaId?: string;
    /** "panel" or a CSS colour. */
    color?: string;
    blur?: boolean;
  };
  basis?: string | number;
  grow?: number;
  shrink?: number;
  /** Design units, or a CSS length text. */
  height?: number | string;
  width?: number | string;
  /** One to four numbers in design units, in the CSS order of the padding shorthand. */
  padding?: number[];
  borderRadius?: number;
  borderWidth?: number;
}

export interface RequiredTrait {
  /** `traitMap` key of a trait route step. */
  key: number;
  valueIndex: number;
}

export interface LayoutItem {
  /** A `layoutMap` key. */
  key?: number;
  /** A `traitMap` key whose chosen values each become a trait card. */
  traitGroupKey?: number;
  requiredTrait?: RequiredTrait[];
  basis?: string | number;
  grow?: number;
  style?: LayoutStyle;
  tabTitle?: MultiLanguageString;
}

export type ActionIconType = "arrow" | "document" | "globe" | "more" | "play" | "plus" | "qr";

export interface Action {
  layoutKey: number;
  /** "dialog" opens the layout in a dialog. */
  type?: string;
  title?: MultiLanguageString;
  icon?: { type?: ActionIconType };
  layoutStyle?: LayoutStyle;
}

export interface LayoutTitle {
  text: MultiLanguageString;
  icon?: KitIconType;
  /** "primary" or a CSS colour: a filled square behind the icon. */
  iconFill?: string;
}

export interface ILayoutBase {
  type: LayoutType;
  title?: LayoutTitle;
  style?: LayoutStyle;
  action?: Action;
  tabTitle?: MultiLanguageString;
  requiredTrait?: RequiredTrait[];
}

export interface ICarouselLayout extends ILayoutBase {
  type: "carousel";
  layouts: LayoutItem[];
}

export interface IFlexLayout extends ILayoutBase {
  type: "flex";
  layouts: LayoutItem[];
  direction?: "row" | "column";
  align?: string;
  justify?: string;
  /** Design units; 8 when absent. */
  gap?: number;
  divider?: boolean;
  scroll?: boolean;
}

export interface IGridLayout extends ILayoutBase {
  type: "grid";
  layouts: LayoutItem[];
  /** 2 when absent. */
  columnCount?: number;
  /** 8 when absent. */
  gap?: number;
  itemHeight?: number;
}

export interface ITabsLayout extends ILayoutBase {
  type: "tabs";
  layouts: LayoutItem[];
  /** "horizontal" puts the captions in a row above; anything else in a column at the left. */
  orientation?: string;
}

export interface IMediaLayout extends ILayoutBase {
  type: "media";
  mediaId: string;
}

export interface ITextLayout extends ILayoutBase {
  type: "text";
  /** Markdown; placeholders allowed. */
  text?: MultiLanguageString;
  align?: "left" | "center" | "right" | (string & {});
  justify?: "center" | "bottom" | (string & {});
  /** Body font size in design units; 18 when absent. */
  size?: number;
  weight?: TextFontWeight;
  scroll?: boolean;
}

export interface IGreetingLayout extends ILayoutBase {
  type: "greeting";
}

export interface ISelectedTraitLayout extends ILayoutBase {
  type: "selected-traits";
  traitGroupKey: number;
  groupTitle?: MultiLanguageString;
  learnMore?: boolean;
}

export interface ITraitLayout extends ILayoutBase {
  type: "trait";
  traitKey: number;
  valueIndex: number;
}

export interface IToolLayout extends ILayoutBase {
  type: "tool";
  toolId: string;
}

export type ILayout =
  | ICarouselLayout | IFlexLayout | IGreetingLayout | IGridLayout | IMediaLayout
  | ISelectedTraitLayout | ITabsLayout | ITextLayout | ITraitLayout | IToolLayout;

/** A layout kind that holds children. */
export type IContainerLayout = ICarouselLayout | IFlexLayout | IGridLayout | ITabsLayout;

// ---- The template ----

export interface RegistrationConsentReference {
  consentId: string;
}

export interface ITemplateFields {
  title: string;
  description?: string;
  workspaceId: string;
  traitMap?: NumberedMap<TraitWrapper>;
  layoutMap?: NumberedMap<ILayout>;
  routing?: TemplateRouting;
  /** Media id. */
  backgroundMedia?: string;
  logo?: { media?: string; text?: MultiLanguageString };
  screensaverMedia?: {
    initialImage?: string;
    items?: { id: string }[];
    title?: MultiLanguageString;
    subtitle?: MultiLanguageString;
    helpText?: MultiLanguageString;
  };
  feedback?: { qrCodeMedia?: string };
  layoutShortcut?: { key: number };
  welcome?: { title?: MultiLanguageString; subtitle?: MultiLanguageString };
  registration?: { title?: MultiLanguageString; consents?: RegistrationConsentReference[] };
}

/** Collection `templates`: one kiosk experience. */
export interface ITemplate extends DBProps, ITemplateFields {}
