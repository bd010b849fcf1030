#!/usr/bin/env bash
# Writes a complete seed folder into OUT: the JSON documents of demo/seed plus the generated media
# (images, a video with its cover, a three-page PDF, a QR image, the facility tile).
# Needs ImageMagick, ffmpeg, ghostscript, qrencode and poppler-utils (pdfinfo, for the check).
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: demo/generate-media.sh OUT" >&2
  exit 2
fi
OUT=$1
HERE=$(cd "$(dirname "$0")" && pwd)
for tool in convert ffmpeg gs qrencode pdfinfo; do
  command -v "$tool" >/dev/null || { echo "generate-media: '$tool' is missing (see scripts/apt-packages.txt)" >&2; exit 1; }
done

mkdir -p "$OUT"
cp -r "$HERE/seed/." "$OUT/"
M="$OUT/media"
mkdir -p "$M"
FONT=DejaVu-Sans
# No time stamps in PNG files, so the same script gives the same bytes.
PNG_OPTS=(-define png:exclude-chunks=date,time)

label() { # label OUT WIDTH HEIGHT FROM TO TEXT
  convert -size "$2x$3" "gradient:$4-$5" -font "$FONT" -fill white -pointsize $(( $3 / 9 )) \
    -gravity center -annotate +0+0 "$6" -strip -quality 85 "$1"
}

label "$M/bg.jpg" 1366 1024 '#0B3D5C' '#12202E' ' '
label "$M/cover.jpg" 1366 1024 '#2BB5A0' '#0B3D5C' 'Explore the Harbor'
label "$M/photo-robotics.jpg" 800 600 '#3C4BD3' '#1A2E73' 'Robotics Lab'
label "$M/photo-marine.jpg" 800 600 '#1E90A8' '#0B3D5C' 'Marine Life'
label "$M/photo-energy.jpg" 800 600 '#FF9F1C' '#B34700' 'Energy Hall'
label "$M/photo-space.jpg" 800 600 '#40206E' '#080818' 'Space Dome'
label "$M/tile-lobby.jpg" 600 400 '#5B9C85' '#1A2E73' 'Main Lobby'
for theme in "ocean:#0077B6:#03045E" "sunset:#FF7B54:#6A0572" "forest:#2D6A4F:#081C15"; do
  IFS=: read -r name from to <<<"$theme"
  convert -size 1366x1024 "gradient:$from-$to" -strip "${PNG_OPTS[@]}" "$M/theme-$name.png"
done

cat > "$M/logo.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="600" height="200" viewBox="0 0 600 200">
  <rect x="0" y="0" width="600" height="200" rx="28" fill="#0B3D5C"/>
  <circle cx="100" cy="100" r="60" fill="#2BB5A0"/>
  <path d="M60 120 q40 -50 80 0" stroke="#fff" stroke-width="10" fill="none"/>
  <text x="190" y="118" font-family="sans-serif" font-size="54" fill="#fff">Harbor Science</text>
</svg>
SVG

qrencode -s 10 -m 2 -o "$M/qr-raw.png" "http://127.0.0.1:8787/static/tool/index.html"
convert "$M/qr-raw.png" -filter point -resize '330x330!' -strip "${PNG_OPTS[@]}" "$M/qr.png"
rm -f "$M/qr-raw.png"

ffmpeg -loglevel error -y -f lavfi -i "testsrc2=size=1280x720:rate=25" -f lavfi -i "sine=frequency=330:sample_rate=44100" \
  -t 6 -c:v libx264 -pix_fmt yuv420p -profile:v main -c:a aac -b:a 96k -movflags +faststart \
  -fflags +bitexact -flags:v +bitexact -flags:a +bitexact -map_metadata -1 "$M/video.mp4"
ffmpeg -loglevel error -y -ss 1 -i "$M/video.mp4" -frames:v 1 -q:v 3 -fflags +bitexact "$M/video-cover.jpg"

cat > "$M/brochure.ps" <<'PS'
%!PS-Adobe-3.0
%%Pages: 3
/page { % title body page
  /Helvetica-Bold findfont 36 scalefont setfont 72 700 moveto show
  /Helvetica findfont 18 scalefont setfont 72 650 moveto show
  /Helvetica findfont 12 scalefont setfont 500 40 moveto show
  showpage
} def
%%Page: 1 1
(Page 1 of 3) (Opening hours, tickets and how to find us.) (Welcome to the Harbor) page
%%Page: 2 2
(Page 2 of 3) (Robotics Lab, Marine Life, Energy Hall and the Space Dome.) (Exhibits) page
%%Page: 3 3
(Page 3 of 3) (Stay behind the yellow lines and ask a guide for help.) (Safety) page
%%EOF
PS
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sPAPERSIZE=letter -dOmitInfoDate -dOmitID -dOmitXMP -o "$M/brochure.pdf" "$M/brochure.ps"
rm -f "$M/brochure.ps"
pages=$(pdfinfo "$M/brochure.pdf" | awk '/^Pages:/ {print $2}')
[[ "$pages" == 3 ]] || { echo "generate-media: the brochure has $pages pages, expected 3" >&2; exit 1; }

# The workspace font, for localcloud's stand-in of the fonts service: a family from Debian's
# fonts-dejavu-core, listed in static/fonts/families.json.
DEJAVU=/usr/share/fonts/truetype/dejavu
F="$OUT/static/fonts"
mkdir -p "$F/dejavu-serif"
for file in DejaVuSerif.ttf DejaVuSerif-Bold.ttf DejaVuSerif-Italic.ttf; do
  [[ -f "$DEJAVU/$file" ]] || { echo "generate-media: $DEJAVU/$file is missing (package fonts-dejavu-core)" >&2; exit 1; }
  cp "$DEJAVU/$file" "$F/dejavu-serif/$file"
done
cat >"$F/families.json" <<'JSON'
[
  {
    "family": "DejaVu Serif",
    "version": "v2.37",
    "files": {
      "regular": "dejavu-serif/DejaVuSerif.ttf",
      "700": "dejavu-serif/DejaVuSerif-Bold.ttf",
      "italic": "dejavu-serif/DejaVuSerif-Italic.ttf"
    }
  }
]
JSON

echo "generate-media: wrote $(find "$OUT" -type f | wc -l) files into $OUT"
