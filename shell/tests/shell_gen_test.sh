#!/usr/bin/env bash
# The context generator refuses settings it cannot resolve, so a mistake stops the build.
#   shell_gen_test.sh <shell_gen> <config folder>
set -uo pipefail
gen=$1 config=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
endpoint=https://127.0.0.1/veltrano/latest.json
key_line=$(printf 'Ed01234567%032d' 0 | base64 -w0)
good_key=$(printf 'untrusted comment: minisign public key 0123456789ABCDEF\n%s\n' "$key_line" | base64 -w0)
status=0

# expect <name> <0 or 1> <text the message must hold> <endpoint> <pubkey> [sed expression on a file]
expect() {
  local name=$1 want=$2 text=$3 url=$4 key=$5 file=${6:-} edit=${7:-}
  rm -rf "$work/config" && cp -r "$config" "$work/config"
  [ -n "$file" ] && sed -i "$edit" "$work/config/$file"
  "$gen" context "$work/config" "$work/context.cpp" "$url" "$key" >"$work/out" 2>&1
  local got=$?
  if { [ "$want" = 0 ] && [ $got != 0 ]; } || { [ "$want" = 1 ] && [ $got = 0 ]; } || ! grep -q -- "$text" "$work/out" "$work/context.cpp" 2>/dev/null; then
    echo "shell_gen: $name: status $got, output: $(cat "$work/out")" >&2
    status=1
  fi
}

expect "the shipped settings" 0 "c.permissions.allow" "$endpoint" ""
expect "a well-formed update key" 0 "c.updater.pubkey" "$endpoint" "$good_key"
# minisign writes the key id without leading zeros, so the file is shorter for some keys.
short_id_key=$(printf 'untrusted comment: minisign public key 12345678ABCDEF\n%s\n' "$key_line" | base64 -w0)
expect "an update key whose id starts with zeros" 0 "c.updater.pubkey" "$endpoint" "$short_id_key"
expect "an update key with more after its end" 1 "update public key" "$endpoint" "${good_key}AAAA"
expect "an update key with a third line" 1 "minisign public-key file" "$endpoint" "$(printf 'untrusted comment: k\n%s\nmore\n' "$key_line" | base64 -w0)"
expect "an update key longer than any key file" 1 "longer than" "$endpoint" "$(printf '%01100d' 0)"
expect "an update key that is no minisign file" 1 "minisign" "$endpoint" "$(printf '%0152d' 0)"
expect "an http endpoint" 1 "update endpoint" "http://127.0.0.1/veltrano/latest.json" ""
expect "an endpoint of another file" 1 "update endpoint" "https://127.0.0.1/veltrano/other.json" ""
expect "an operation the shell does not know" 1 "unknown operation window.frobnicate" "$endpoint" "" \
  capabilities/tool-capabilities.json 's/"window.hide"/"window.hide", "window.frobnicate"/'
expect "a capability for remote pages" 1 "must be for local pages" "$endpoint" "" \
  capabilities/tool-capabilities.json 's/"local": true/"local": false/'
expect "an unknown window setting" 1 "unknown window setting fullScreen" "$endpoint" "" \
  application.json 's/"fullscreen"/"fullScreen"/'
# Test-build options after the key: another version, a trusted authority; a key read from a file.
options_case() {
  local name=$1 want=$2 text=$3; shift 3
  "$gen" context "$config" "$work/context.cpp" "$endpoint" "$@" >"$work/out" 2>&1
  local got=$?
  if { [ "$want" = 0 ] && [ $got != 0 ]; } || { [ "$want" = 1 ] && [ $got = 0 ]; } || ! grep -qF -- "$text" "$work/out" "$work/context.cpp" 2>/dev/null; then
    echo "shell_gen: $name: status $got, output: $(cat "$work/out")" >&2
    status=1
  fi
}
printf '%s\n' "$good_key" >"$work/key.txt"
options_case "another version" 0 '"1.4.2"' "" version=1.4.2
options_case "a test authority" 0 'c.updater.test_ca_file = "/tmp/ca.pem"' "" test_ca=/tmp/ca.pem
options_case "a key read from a file" 0 "$good_key" "@$work/key.txt"
options_case "an unknown option" 1 "unknown context option colour=red" "" colour=red
exit $status
