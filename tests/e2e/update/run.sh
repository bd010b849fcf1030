#!/usr/bin/env bash
# Self-update in the real host under an X server of its own: a loopback HTTPS feed whose
# certificate comes from an authority made here (trusted only by the test build), signing keys
# made here with minisign, the host built as 1.4.1 and as 1.4.2. Failures first (a feed answering
# 500, a correctly signed 1.4.0, a tampered 1.4.2): 1.4.1 keeps running and its file is untouched.
# Then the toast's "Update": the old process ends with status 0, the file is the 1.4.2 build, the
# new program starts by itself and its About box reads "Version: 1.4.2". The screen is read with
# tesseract; taps go through xdotool.
#   run.sh [BUILD_DIR]   (default: a temporary folder)
# Settings: LOCALCLOUD_BIN (default build/bin/localcloud), UPDATE_E2E_OUT (screenshots and logs).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../../.." && pwd)
localcloud=$(readlink -f "${LOCALCLOUD_BIN:-$src/build/bin/localcloud}")
work=$(mktemp -d /tmp/veltrano-update-e2e.XXXXXX)
build=${1:-$work/build}
out=${UPDATE_E2E_OUT:-$work/out}
mkdir -p "$out"
pids=()
host_pid=""
restarted_pid=""
cleanup() {
  for pid in $restarted_pid $host_pid "${pids[@]}"; do [ -n "$pid" ] && kill "$pid" 2>/dev/null; done
  for pid in $host_pid "${pids[@]}"; do [ -n "$pid" ] && wait "$pid" 2>/dev/null; done
  [ -n "${UPDATE_E2E_KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "update end-to-end: $*" >&2; exit 1; }
say() { echo "update end-to-end: $*"; }
[ -x "$localcloud" ] || fail "localcloud not found at $localcloud (set LOCALCLOUD_BIN)"
for tool in minisign openssl tesseract xdotool import; do command -v $tool >/dev/null || fail "$tool is missing"; done

wait_for() {
  local limit=$1; shift
  local end=$((SECONDS + limit))
  until "$@"; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.5
  done
}
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
cloud_port=$(free_port)
feed_port=$(free_port)
endpoint="https://127.0.0.1:$feed_port/veltrano/latest.json"
say "localcloud port $cloud_port, feed $endpoint"

# The test's certificate authority and the feed's certificate for 127.0.0.1, made now.
pki="$work/pki"; mkdir -p "$pki"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj "/CN=Update test authority" \
  -keyout "$pki/ca.key" -out "$pki/ca.pem" 2>/dev/null || fail "no test authority"
openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj "/CN=127.0.0.1" \
  -keyout "$pki/feed.key" -out "$pki/feed.csr" 2>/dev/null || fail "no feed key"
printf 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n' >"$pki/feed.ext"
openssl x509 -req -in "$pki/feed.csr" -CA "$pki/ca.pem" -CAkey "$pki/ca.key" -CAcreateserial -days 2 \
  -extfile "$pki/feed.ext" -out "$pki/feed.pem" 2>/dev/null || fail "no feed certificate"
# The feed starts at once, so that its port stays this run's while the builds take their time.
feed="$work/feed"; mkdir -p "$feed/veltrano/pkg"
python3 "$here/feed.py" "$feed" "$feed_port" "$pki/feed.pem" "$pki/feed.key" >"$work/feed.log" 2>"$work/feed.err" &
pids+=($!)
wait_for 30 grep -q "listening on" "$work/feed.log" || fail "the feed did not start: $(cat "$work/feed.err")"
# The release key pair, made now.
minisign -G -W -p "$pki/release.pub" -s "$pki/release.key" >/dev/null || fail "no release key"
pubkey=$(base64 -w0 "$pki/release.pub")

# The demo content, served at once (its port, too, stays this run's); minAppVersion is set per
# case (2.0.0 forces the install, 1.4.1 offers it).
export LOCALCLOUD_DEMO_OPERATOR_PASSWORD=operator-update-e2e LOCALCLOUD_DEMO_ADMIN_PASSWORD=admin-update-e2e
"$src/demo/generate-media.sh" "$work/seed" >/dev/null || fail "the demo seed could not be generated"
set_min_version() {
  printf '{\n  "minAppVersion": "%s"\n}\n' "$1" >"$work/seed/documents/globalConfiguration/desktop.json"
  "$localcloud" seed "$work/seed" --data "$work/cloud" >/dev/null || fail "the seed could not be imported"
}
set_min_version 2.0.0
"$localcloud" serve --port "$cloud_port" --data "$work/cloud" >"$work/cloud.out" 2>"$work/cloud.err" &
pids+=($!)
wait_for 60 grep -q "listening on" "$work/cloud.out" || fail "localcloud did not start: $(cat "$work/cloud.err")"

# The kiosk page twice: as 1.4.1 and as 1.4.2, both for this run's cloud.
build_page() {
  (cd "$src/frontend" && VITE_APP_VERSION="$1" VITE_CLOUD_EMULATOR_HOST="127.0.0.1:$cloud_port" \
    VITE_FONTS_API_URL="http://127.0.0.1:$cloud_port/fonts/" \
    npx vite build --mode demo --logLevel error --outDir "$2" --emptyOutDir) || fail "the $1 page did not build"
}
build_page 1.4.1 "$work/page-1.4.1"
build_page 1.4.2 "$work/page-1.4.2"
settings=(-DVELTRANO_COMPONENTS="shell;host" -DVELTRANO_FRONTEND_DIST="$work/page-1.4.1"
  -DVELTRANO_UPDATE_ENDPOINT="$endpoint" -DVELTRANO_UPDATE_PUBKEY="$pubkey" -DVELTRANO_UPDATE_TEST_CA="$pki/ca.pem"
  -DVELTRANO_UPDATE_TEST_NEXT_VERSION=1.4.2 -DVELTRANO_UPDATE_TEST_NEXT_PAGE="$work/page-1.4.2")
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$src" -B "$build" -G Ninja "${settings[@]}" >"$work/cmake.log" 2>&1 || { cat "$work/cmake.log" >&2; fail "cmake failed"; }
else
  cmake "$build" "${settings[@]}" >"$work/cmake.log" 2>&1 || { cat "$work/cmake.log" >&2; fail "cmake failed"; }
fi
ninja -C "$build" -j4 tessarine-veltrano-update-test tessarine-veltrano-update-next >"$work/ninja.log" 2>&1 ||
  { tail -30 "$work/ninja.log" >&2; fail "the hosts did not build"; }

# The installed program: the 1.4.1 build in a folder of its own.
install_dir="$work/install"; mkdir -p "$install_dir"
program="$install_dir/tessarine-veltrano"
cp "$build/bin/tessarine-veltrano-update-test" "$program" && chmod 0755 "$program"
next="$build/bin/tessarine-veltrano-update-next"
installed_sum=$(sha256sum "$program" | cut -d' ' -f1)
next_sum=$(sha256sum "$next" | cut -d' ' -f1)
[ "$installed_sum" != "$next_sum" ] || fail "the two builds are the same file"

# The feed: a manifest and a package under veltrano/, signed with the release key.
publish() {   # publish <manifest version> <package file to serve> <file signed> <signed version>
  local version=$1 served=$2 signed=$3 signed_version=$4 name=tessarine-veltrano
  cp "$signed" "$work/signed-$name"
  rm -f "$work/signed-$name.minisig"
  minisign -S -s "$pki/release.key" -m "$work/signed-$name" -x "$work/signed.minisig" \
    -t "$(printf 'file:%s\tversion:%s' "$name" "$signed_version")" >/dev/null || fail "signing failed"
  cp "$served" "$feed/veltrano/pkg/$name"
  python3 - "$feed/veltrano/latest.json" "$version" "https://127.0.0.1:$feed_port/veltrano/pkg/$name" \
    "$(stat -c %s "$served")" "$(base64 -w0 "$work/signed.minisig")" <<'PY'
import json, sys
path, version, url, size, signature = sys.argv[1:]
json.dump({"version": version, "pub_date": "2026-12-16T12:00:00Z", "notes": "test release",
           "platforms": {"linux-x86_64": {"url": url, "size": int(size), "signature": signature}}}, open(path, "w"))
PY
}
requests() { grep -c "^GET $1" "$work/feed.log"; }
asked_more() { [ "$(requests "$1")" -gt "$2" ]; }   # more requests for $1 than $2


exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1366x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
wait_for 30 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
  XDG_STATE_HOME="$work/state"
mkdir -p "$HOME"
update_cache="$XDG_CACHE_HOME/com.brindova.desktop-application-veltrano/updates"

shot() { import -window root "$out/$1.png" 2>/dev/null; }
screen_has() { shot "$1" && python3 "$here/screen.py" has "$out/$1.png" "$2" ${3:-}; }   # <shot> <text> [x,y,w,h]
# Taps the text $2 where it stands alone on its line (screenshot named $1, region $3).
tap_text() {
  local at
  shot "$1" && at=$(python3 "$here/screen.py" find "$out/$1.png" "$2" ${3:-}) || return 1
  xdotool mousemove $at click 1
}
click() { xdotool mousemove "$1" "$2" click 1; }
# Where texts are looked for on the 1366 x 1024 screen: the sign-in form, the About button in the
# bottom left corner, the toasts at the bottom centre, the About box in the middle.
form_area=0,200,700,400 about_area=0,880,500,144 toast_area=183,600,1000,424 dialog_area=283,150,800,724

run=0
start_host() {
  run=$((run + 1))
  VELTRANO_CONSOLE_STDERR=1 "$program" >"$work/host-$run.out" 2>"$work/host-$run.err" &
  host_pid=$!
  wait_for 120 grep -qs "app data directory: " "$work/host-$run.err" || { cat "$work/host-$run.err" >&2; fail "the page did not start (run $run)"; }
}
stop_host() {
  kill -TERM "$host_pid" 2>/dev/null; wait "$host_pid" 2>/dev/null; host_pid=""
  cp "$work/host-$run.err" "$out/host-$run.stderr.log"
}
# Nothing changed on disk: the program is the 1.4.1 build, alone in its folder, no download kept.
unchanged() {
  [ "$(sha256sum "$program" | cut -d' ' -f1)" = "$installed_sum" ] || { echo "the program file changed"; return 1; }
  [ "$(ls -A "$install_dir")" = "tessarine-veltrano" ] || { echo "files beside the program: $(ls -A "$install_dir")"; return 1; }
  [ ! -d "$update_cache" ] || [ -z "$(ls -A "$update_cache")" ] || { echo "left in the cache: $(ls -A "$update_cache")"; return 1; }
}
alive() { kill -0 "$host_pid" 2>/dev/null; }

# Sign in once (the web view keeps the session for later starts): the form is on the left half.
start_host
wait_for 180 screen_has sign-in "Welcome!" "$form_area" || fail "no sign-in form"
# Waits until a screen region (x y width height) looks the same over two seconds.
settle() {
  local last="" now end=$((SECONDS + 120))
  while [ $SECONDS -lt $end ]; do
    now=$(import -window root -crop "${3}x${4}+${1}+${2}" rgb:- 2>/dev/null | md5sum)
    [ "$now" = "$last" ] && return 0
    last=$now
    sleep 2
  done
}
# The page draws slowly without a GPU and works through key presses long after they were sent:
# each field settles before the focus moves on, and the whole form is filled afresh until it takes.
sign_in() {
  click 304 563; xdotool key ctrl+a BackSpace; xdotool type --delay 100 "operator@veltrano.test"
  settle 100 520 400 140
  click 304 643; xdotool key ctrl+a BackSpace; xdotool type --delay 100 "$LOCALCLOUD_DEMO_OPERATOR_PASSWORD"
  settle 100 600 400 140
  xdotool key Return
  wait_for 60 screen_has settings "About" "$about_area"
}
signed_in=""
for attempt in 1 2 3; do
  if sign_in; then signed_in=1; break; fi
done
[ -n "$signed_in" ] || fail "the settings screen did not come after sign-in"
stop_host

# expect_kept <case>: after the kiosk asked the feed, 1.4.1 runs on and nothing changed.
expect_kept() {
  sleep 8   # time for a download, a check of the signature and an install that must not happen
  alive || fail "$1: the program ended"
  local why; why=$(unchanged) || fail "$1: $why"
  shot "$1"
  stop_host
  say "$1: 1.4.1 keeps running, nothing changed on disk"
}

# A feed that answers 500.
publish 1.4.2 "$next" "$next" 1.4.2
touch "$feed/.fail"
before=$(requests /veltrano/latest.json)
start_host
wait_for 180 asked_more /veltrano/latest.json "$before" || fail "feed 500: the kiosk did not ask the feed"
expect_kept "feed answering 500"
rm -f "$feed/.fail"

# A correctly signed 1.4.0 is no update: its package is never fetched.
publish 1.4.0 "$program" "$program" 1.4.0
before=$(requests /veltrano/latest.json)
start_host
wait_for 180 asked_more /veltrano/latest.json "$before" || fail "1.4.0: the kiosk did not ask the feed"
expect_kept "correctly signed 1.4.0"
[ "$(requests /veltrano/pkg/)" = 0 ] || fail "1.4.0: the package was fetched"

# A tampered 1.4.2: one byte changed after signing; it is fetched and refused.
cp "$next" "$work/tampered"
printf '\x01' | dd of="$work/tampered" bs=1 seek=4096 conv=notrunc 2>/dev/null
publish 1.4.2 "$work/tampered" "$next" 1.4.2
before=$(requests /veltrano/pkg/)
start_host
wait_for 180 asked_more /veltrano/pkg/ "$before" || fail "tampered: the kiosk did not fetch the package"
expect_kept "tampered 1.4.2"

# The real 1.4.2, offered by the toast: "Update" installs it and the new program starts itself.
publish 1.4.2 "$next" "$next" 1.4.2
set_min_version 1.4.1
start_host
wait_for 180 screen_has offer "Update available" "$toast_area" || fail "no update offer"
wait_for 30 tap_text offer-tap "Update" "$toast_area" || fail "no Update button on the offer"
wait_for 180 bash -c "! kill -0 $host_pid 2>/dev/null" || fail "the old program did not end"
wait "$host_pid"; status=$?; host_pid=""
[ "$status" = 0 ] || fail "the old program ended with status $status"
[ "$(sha256sum "$program" | cut -d' ' -f1)" = "$next_sum" ] || fail "the program file is not the 1.4.2 build"
[ "$(stat -c %a "$program")" = 755 ] || fail "the program lost its mode: $(stat -c %a "$program")"
[ "$(ls -A "$install_dir")" = "tessarine-veltrano" ] || fail "files beside the program: $(ls -A "$install_dir")"
# The new program: the process whose executable is the installed file.
find_restarted() {
  local p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/exe" 2>/dev/null)" = "$program" ] && { restarted_pid=${p#/proc/}; return 0; }
  done
  return 1
}
wait_for 60 find_restarted || fail "the new program did not start"
say "update: the old program ended with status 0, the new one runs as $restarted_pid"
wait_for 180 screen_has restarted "About" "$about_area" || fail "the new program shows no settings screen"
wait_for 30 tap_text about-tap "About" "$about_area" || fail "no About button"
wait_for 30 screen_has about "Version: 1.4.2" "$dialog_area" || fail "the About box does not read Version: 1.4.2"
say "update: the About box reads Version: 1.4.2"
kill "$restarted_pid" 2>/dev/null
cp "$work/host-$run.err" "$out/host-$run.stderr.log"
say "passed"
