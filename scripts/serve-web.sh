#!/usr/bin/env bash
# Builds the web page and serves it on this machine only: http://127.0.0.1:PORT/ (8080 unless
# given).
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8080}
if ! [[ $port =~ ^[0-9]+$ ]] || ((port < 1 || port > 65535)); then
  echo "usage: scripts/serve-web.sh [PORT]" >&2
  exit 2
fi
scripts/build-web.sh build-web
echo "Serving http://127.0.0.1:$port/ (Ctrl+C stops)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web
