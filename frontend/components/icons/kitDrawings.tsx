// The kit's own drawings in the interface form (24-unit view box).
import { forwardRef, type SVGProps } from "react";
import { kitIcon } from "./HeroIcon";

type P = SVGProps<SVGSVGElement>;

function drawing(name: string, body: (props: P) => React.ReactNode, viewBox = "0 0 24 24") {
  const D = forwardRef<SVGSVGElement, P>(function Drawing(props, ref) {
    return (
      <svg ref={ref} xmlns="http://www.w3.org/2000/svg" viewBox={viewBox} width={24} height={24} fill="none" aria-hidden="true" {...props}>
        {body(props)}
      </svg>
    );
  });
  D.displayName = `${name}Drawing`;
  return kitIcon(name, D);
}

/** A door frame with its leaf swung open. */
export const LeaveIcon = drawing("LeaveIcon", () => (
  <g stroke="currentColor" strokeWidth={1.5} strokeLinecap="round" strokeLinejoin="round">
    <path d="M4 21h16" />
    <path d="M6 21V4.5A1.5 1.5 0 0 1 7.5 3h9A1.5 1.5 0 0 1 18 4.5V21" />
    <path d="M6 3.6 13 6v16.5L6 20.2" fill="currentColor" fillOpacity={0.15} />
    <path d="M10.5 13.2v.6" />
  </g>
));

export const CircleIcon = drawing("CircleIcon", () => <circle cx={12} cy={12} r={9} stroke="currentColor" strokeWidth={1.5} />);

export const DashedCircleIcon = drawing("DashedCircleIcon", () => (
  <circle cx={12} cy={12} r={9} stroke="#A3A3A3" strokeWidth={1.5} strokeDasharray="3 3" />
));

export const DotsDragIcon = drawing("DotsDragIcon", () => (
  <g fill="currentColor">
    {[6, 12, 18].map((y) => [9, 15].map((x) => <circle key={`${x}-${y}`} cx={x} cy={y} r={1.5} />))}
  </g>
));

export const AISummaryIcon = drawing("AISummaryIcon", () => (
  <g>
    <rect x={3} y={4} width={18} height={16} rx={3} fill="#EEF1FF" stroke="#254FE5" strokeWidth={1.5} />
    <path d="M7 9h6M7 12h10M7 15h8" stroke="#254FE5" strokeWidth={1.5} strokeLinecap="round" />
    <path d="m17.5 5.5.6 1.4 1.4.6-1.4.6-.6 1.4-.6-1.4-1.4-.6 1.4-.6z" fill="#00BBA5" />
  </g>
));

export const AgeLockIcon = drawing("AgeLockIcon", () => (
  <g>
    <rect x={4} y={10} width={16} height={11} rx={2.5} fill="#FEF6EA" stroke="#B46C00" strokeWidth={1.5} />
    <path d="M8 10V7a4 4 0 0 1 8 0v3" stroke="#B46C00" strokeWidth={1.5} />
    <text x={12} y={18.5} textAnchor="middle" fontSize={6.5} fontWeight={700} fill="#B46C00" fontFamily="Inter, sans-serif">18+</text>
  </g>
));

export const BrowsersIcon = drawing("BrowsersIcon", () => (
  <g strokeWidth={1.5}>
    <rect x={6} y={3} width={15} height={12} rx={2} fill="#E8ECFF" stroke="#254FE5" />
    <rect x={3} y={8} width={15} height={12} rx={2} fill="#FFFFFF" stroke="#254FE5" />
    <path d="M3 11.5h15" stroke="#254FE5" />
    <circle cx={5.5} cy={9.8} r={0.6} fill="#E73153" />
    <circle cx={7.5} cy={9.8} r={0.6} fill="#B46C00" />
    <circle cx={9.5} cy={9.8} r={0.6} fill="#00BBA5" />
  </g>
));

export const PdfIcon = drawing("PdfIcon", () => (
  <g>
    <path d="M6 2.5h8l5 5v13a1 1 0 0 1-1 1H6a1 1 0 0 1-1-1v-17a1 1 0 0 1 1-1Z" fill="#FFFFFF" stroke="#A1112D" strokeWidth={1.5} />
    <path d="M14 2.5v5h5" stroke="#A1112D" strokeWidth={1.5} />
    <rect x={3} y={11} width={14} height={7} rx={1.5} fill="#E73153" />
    <text x={10} y={16.5} textAnchor="middle" fontSize={4.2} fontWeight={700} fill="#FFFFFF" fontFamily="Inter, sans-serif">PDF</text>
  </g>
));

export const UserLockIcon = drawing("UserLockIcon", () => (
  <g>
    <circle cx={9} cy={7.5} r={3.5} fill="#E8ECFF" stroke="#254FE5" strokeWidth={1.5} />
    <path d="M2.5 20c.4-3.6 3.1-6 6.5-6 1.3 0 2.4.3 3.4.9" stroke="#254FE5" strokeWidth={1.5} strokeLinecap="round" />
    <rect x={13.5} y={15} width={8} height={6} rx={1.2} fill="#254FE5" />
    <path d="M15.5 15v-1.5a2 2 0 0 1 4 0V15" stroke="#254FE5" strokeWidth={1.5} />
  </g>
));
