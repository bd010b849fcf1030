export const title = "Gallery";
export default function Placeholder() {
  return <p>Kit gallery</p>;
}
