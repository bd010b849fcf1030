#!/usr/bin/env bash
# Seeds a localcloud data folder with the demo content: generates the media into a temporary
# folder and imports it with `localcloud seed`. Running it again changes nothing.
#   demo/seed.sh [DATA]      (default: env LOCALCLOUD_DATA, else ./localcloud-data)
# The demo accounts' passwords are settings; these documented demo values apply when unset.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
DATA=${1:-${LOCALCLOUD_DATA:-localcloud-data}}
BIN=${LOCALCLOUD_BIN:-$HERE/../build/bin/localcloud}
export LOCALCLOUD_DEMO_OPERATOR_PASSWORD=${LOCALCLOUD_DEMO_OPERATOR_PASSWORD:-operator-demo-pass}
export LOCALCLOUD_DEMO_ADMIN_PASSWORD=${LOCALCLOUD_DEMO_ADMIN_PASSWORD:-admin-demo-pass}

[[ -x "$BIN" ]] || { echo "demo/seed.sh: localcloud not built at $BIN (set LOCALCLOUD_BIN)" >&2; exit 1; }
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
"$HERE/generate-media.sh" "$TMP/seed" >/dev/null
# The tool pages are served by this localcloud: point them at its port (DEMO_PORT, default 8787).
port=${DEMO_PORT:-8787}
[[ "$port" =~ ^[0-9]+$ ]] || { echo "demo/seed.sh: DEMO_PORT must be a port number" >&2; exit 1; }
if [[ "$port" != 8787 ]]; then
  sed -i "s#http://127.0.0.1:8787/#http://127.0.0.1:$port/#g" "$TMP"/seed/documents/tools/*.json
fi
"$BIN" seed "$TMP/seed" --data "$DATA"
