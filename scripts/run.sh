#!/usr/bin/env bash
# Installs what is missing, builds and starts Tessaline. The program itself creates the database
# in the user's data folder on its first start (or takes one an earlier build left beside it) and
# brings an existing one to its schema.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh

program_dir=build/bin
echo "The database: $(bash scripts/dbpath.sh "$program_dir")TSLN.MDB"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display is available. Start it under a virtual one instead:" >&2
  echo "  xvfb-run -a scripts/run.sh" >&2
  exit 1
fi
exec "$program_dir/tessaline" "$@"
