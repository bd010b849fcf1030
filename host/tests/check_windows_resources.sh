#!/usr/bin/env bash
# Compiles the Windows resources with windres and checks what they hold:
# check_windows_resources.sh <windres> <resources folder> <scratch folder>
set -euo pipefail
windres=$1 resources=$2 scratch=$3
mkdir -p "$scratch"
fail() { echo "windows resources: $*" >&2; exit 1; }

"$windres" --input-format=rc --output-format=coff -I "$resources" -i "$resources/tessarine-veltrano.rc" -o "$scratch/resources.o"
"$windres" --input-format=rc --output-format=res -I "$resources" -i "$resources/tessarine-veltrano.rc" -o "$scratch/resources.res"
"$windres" --input-format=res --output-format=rc -i "$scratch/resources.res" -o "$scratch/decompiled.rc"
rc=$(tr -d '\r' < "$scratch/decompiled.rc")
grep -q '^32512 14 ' <<<"$rc" || fail "no icon group 32512"
[ "$(grep -c '^[0-9]* 3 /\* RT_ICON' <<<"$rc")" = 6 ] || fail "the icon group does not hold six images"
grep -q '^1 24' <<<"$rc" || fail "no manifest entry"
grep -q 'FILEVERSION 1, 4, 1, 0' <<<"$rc" || fail "file version is not 1.4.1.0"
grep -q 'PRODUCTVERSION 1, 4, 1, 0' <<<"$rc" || fail "product version is not 1.4.1.0"
grep -q 'BLOCK "000004b0"' <<<"$rc" || fail "the string table is not language neutral, code page 1200"
for pair in 'FileVersion", "0.1.0' 'ProductVersion", "0.1.0' 'ProductName", "Tessarine-Veltrano' 'FileDescription", "Tessarine-Veltrano'; do
  grep -q "$pair" <<<"$rc" || fail "missing string $pair"
done

# The icon file: six images of 32 bits per pixel, 32, 16, 24, 48, 64 and 256 pixels square in this order.
header=($(od -A n -t u1 -v -N 102 "$resources/tessarine-veltrano.ico"))
[ "${header[4]}" = 6 ] || fail "the icon file does not hold six images"
expected=(32 16 24 48 64 0)   # 0 stands for 256
for i in 0 1 2 3 4 5; do
  base=$((6 + 16 * i))
  [ "${header[$base]}" = "${expected[$i]}" ] || fail "image $i is ${header[$base]} pixels wide"
  [ "${header[$((base + 6))]}" = 32 ] || fail "image $i is not 32 bits per pixel"
done
echo "windows resources: well formed"
