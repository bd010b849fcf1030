# Shared set-up of the benchmarks that run the kiosk page in the real host against localcloud under
# an X server of their own (sourced by bench/<topic>/run.sh): the page built for a free loopback
# port, a host with that page, the demo content, sign-in with xdotool, CPU of a process session.
# Needs: src (the repository), work (a scratch folder), build (the C++ build folder with localcloud).
# BASELINE_SRC (optional): another source tree (a worktree of an earlier commit, with its
# frontend/node_modules) built the same way into kc_baseline_exe, to measure before and after in one run;
# BASELINE_BUILD (optional) keeps its C++ build folder between runs.
kc_say() { echo "$(basename "$(dirname "$0")"): $*" >&2; }
kc_fail() { kc_say "$*"; exit 1; }
kc_wait_for() {
  local limit=$1; shift
  local end=$((SECONDS + limit))
  until "$@"; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.2
  done
}

kc_pids=()
kc_cleanup() {
  for pid in "${kc_pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${kc_pids[@]}"; do wait "$pid" 2>/dev/null; done
  [ -n "${KEEP:-}" ] || rm -rf "$work"
}

# Builds a source tree's page for the cloud port and a host with it; prints the host's path.
kc_build_kiosk() {
  local tree=$1 page=$2 host_build=$3 log
  log="$work/build-$(basename "$host_build").log"
  (cd "$tree/frontend" && VITE_CLOUD_EMULATOR_HOST="127.0.0.1:$kc_port" VITE_FONTS_API_URL="http://127.0.0.1:$kc_port/fonts/" \
    npx vite build --mode demo --logLevel error --outDir "$page" --emptyOutDir) >"$log" 2>&1 || { cat "$log" >&2; kc_fail "the page of $tree did not build"; }
  cmake -S "$tree" -B "$host_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRANO_COMPONENTS="shell;host" \
    -DVELTRANO_FRONTEND_DIST="$page" >>"$log" 2>&1 || { tail -30 "$log" >&2; kc_fail "cmake failed for $tree"; }
  ninja -C "$host_build" tessarine-veltrano >>"$log" 2>&1 || { tail -30 "$log" >&2; kc_fail "the host of $tree did not build"; }
  echo "$host_build/bin/tessarine-veltrano"
}

kc_setup() {
  local localcloud
  localcloud=$(readlink -f "${LOCALCLOUD_BIN:-$build/bin/localcloud}")
  [ -x "$localcloud" ] || kc_fail "localcloud not found at $localcloud (build it, or set LOCALCLOUD_BIN)"
  kc_localcloud=$localcloud
  kc_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  kc_exe=$(kc_build_kiosk "$src" "$work/page" "$build/kiosk-bench-host") || exit 1
  if [ -n "${BASELINE_SRC:-}" ]; then
    kc_baseline_exe=$(kc_build_kiosk "$(readlink -f "$BASELINE_SRC")" "$work/baseline-page" "${BASELINE_BUILD:-$work/baseline-host}") || exit 1
  fi
  export LOCALCLOUD_DEMO_OPERATOR_PASSWORD=operator-bench LOCALCLOUD_DEMO_ADMIN_PASSWORD=admin-bench
  "$src/demo/generate-media.sh" "$work/seed" >/dev/null || kc_fail "the demo seed could not be generated"
  "$kc_localcloud" seed "$work/seed" --data "$work/cloud" >/dev/null || kc_fail "the demo seed could not be imported"
  "$kc_localcloud" serve --port "$kc_port" --data "$work/cloud" >"$work/cloud.out" 2>"$work/cloud.err" &
  kc_pids+=($!)
  kc_wait_for 60 grep -q "listening on" "$work/cloud.out" || kc_fail "localcloud did not start"
  if [ -z "${DISPLAY:-}" ]; then
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1366x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    kc_pids+=($!)
    exec 3>&-
    kc_wait_for 30 test -s "$work/display" || kc_fail "Xvfb did not start"
    export DISPLAY=":$(head -n1 "$work/display")"
  fi
}

# A per-user folder of its own for each named profile.
kc_profile_env() {
  local home="$work/profiles/$1"
  mkdir -p "$home/home"
  echo "HOME=$home/home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache XDG_STATE_HOME=$home/state"
}

# Starts the host for a profile in a session of its own (its web processes with it); sets kc_host.
kc_start_host() {
  local profile=$1 log=$2 exe=${3:-$kc_exe}
  # shellcheck disable=SC2046
  env $(kc_profile_env "$profile") VELTRANO_CONSOLE_STDERR=1 setsid "$exe" >/dev/null 2>"$log" &
  kc_host=$!
}
kc_stop_host() {
  kill -TERM -- "-$kc_host" 2>/dev/null
  wait "$kc_host" 2>/dev/null
  pkill -TERM -s "$kc_host" 2>/dev/null
  kc_host=""
}

kc_pixel() {
  import -window root -crop "1x1+$1+$2" txt:- 2>/dev/null | sed -n 's/.*(\([0-9.]*\),\([0-9.]*\),\([0-9.]*\).*/\1 \2 \3/p' | head -n1 |
    awk '{ printf "%d\n", $1 + $2 + $3 }'
}
kc_is_light() { local c; c=$(kc_pixel "$1" "$2"); [ -n "$c" ] && [ "$c" -gt "$3" ]; }
kc_is_dark() { local c; c=$(kc_pixel "$1" "$2"); [ -n "$c" ] && [ "$c" -lt "$3" ]; }
kc_sign_in_shown() { kc_is_light 20 20 600; }
kc_settings_shown() { kc_is_dark 20 20 300; }
kc_done_enabled() { kc_is_light 968 766 690; }
kc_click() { xdotool mousemove "$1" "$2" click 1; }

# Types the operator's e-mail and password at DELAY milliseconds a key and presses Enter. The page
# takes the last keys of a field a moment after the X server has them: a click into the next field at
# once moved the focus first, and those keys went to the next field (whose text is then cleared).
kc_type_sign_in() {
  local delay=$1
  kc_click 304 563; xdotool key ctrl+a BackSpace; xdotool type --delay "$delay" "operator@veltrano.test"; sleep 1
  kc_click 304 643; xdotool key ctrl+a BackSpace; xdotool type --delay "$delay" "$LOCALCLOUD_DEMO_OPERATOR_PASSWORD"; sleep 1
  xdotool key Return
}
# Signs in, typing again (slowly) when keys were lost, as a loaded machine may make the page lose them.
kc_sign_in() {
  local attempt
  for attempt in 1 2 3; do
    kc_type_sign_in "$1"
    kc_wait_for 60 kc_settings_shown && return 0
  done
  return 1
}

# The facility picker, then "Main Lobby" in its list.
kc_menu_open() { [ "$(kc_pixel 487 606)" != "$kc_before" ]; }
kc_pick_facility() {
  kc_before=$(kc_pixel 487 606)
  kc_click 473 520
  kc_wait_for 30 kc_menu_open || return 1
  sleep 1   # the list's opening animation
  kc_click 487 606
}

# CPU seconds (user + system) used so far by every process of a session.
kc_cpu_seconds() {
  python3 - "$1" <<'PY'
import os, sys
sid, ticks = int(sys.argv[1]), 0
for pid in filter(str.isdigit, os.listdir("/proc")):
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        continue
    if int(fields[3]) == sid:
        ticks += int(fields[11]) + int(fields[12])
print(ticks / os.sysconf("SC_CLK_TCK"))
PY
}

# The share of one core a session used over SECONDS seconds.
kc_cpu_share() {
  local sid=$1 seconds=$2 before after
  before=$(kc_cpu_seconds "$sid")
  sleep "$seconds"
  after=$(kc_cpu_seconds "$sid")
  awk -v a="$before" -v b="$after" -v s="$seconds" 'BEGIN { printf "%.4f\n", (b - a) / s }'
}

# A per-user folder signed in, with the facility picked and its media synced: the first start of a
# cached-start benchmark. Leaves the folder under the profile NAME and the host stopped; EXE (default
# the kiosk under test) is the build that syncs it.
kc_sync_profile() {
  local name=$1 exe=${2:-$kc_exe}
  kc_start_host "$name" "$work/$name-sync.err" "$exe"
  kc_wait_for 180 kc_sign_in_shown || kc_fail "no sign-in screen"
  sleep 2
  kc_sign_in 100 || kc_fail "no settings screen after sign-in"
  kc_wait_for 60 kc_pick_facility || kc_fail "the facility list did not open"
  kc_wait_for 300 grep -q "Loading done" "$work/$name-sync.err" || kc_fail "the first sync did not finish"
  sleep 3
  kc_stop_host
  rm -rf "$work/pristine/$name"
  mkdir -p "$work/pristine"
  cp -a "$work/profiles/$name" "$work/pristine/$name"
}

# The synced folders of a cached-start benchmark: "synced" for the kiosk under test and, with a
# baseline, "synced-baseline" synced by the baseline itself (builds may keep the sign-in and cache
# differently, so each starts from a folder it left).
kc_sync_profiles() {
  kc_sync_profile synced
  if [ -n "${kc_baseline_exe:-}" ]; then kc_sync_profile synced-baseline "$kc_baseline_exe"; fi
}
# The synced folder of the build EXE as its sync left it, back where it was synced (its cached
# configuration names its media files by their paths there, as a kiosk's folder never moves); sets
# kc_round to the folder's profile name.
kc_restore_synced() {
  kc_round=synced
  [ "$1" = "${kc_baseline_exe:-}" ] && kc_round=synced-baseline
  rm -rf "$work/profiles/$kc_round"
  cp -a "$work/pristine/$kc_round" "$work/profiles/$kc_round"
}

# The console line that says a build's settings screen is drawn with "Done" enabled.
kc_ready_line() {
  if [ "$1" = "${kc_baseline_exe:-}" ]; then echo "${BASELINE_READY_LINE:-Settings ready}"; else echo "Settings ready"; fi
}

kc_median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# The ratio of two lists' entries pair by pair.
kc_ratios() {
  local -n _a=$1 _b=$2
  local i; for i in "${!_a[@]}"; do awk -v a="${_a[$i]}" -v b="${_b[$i]}" 'BEGIN { printf "%.3f\n", a / b }'; done
}
