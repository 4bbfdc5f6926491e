#!/usr/bin/env bash
# Installs what is missing, builds, creates the database when there is none, and starts Tessaline.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh

program_dir=build/bin
db_folder=$(bash scripts/dbpath.sh "$program_dir")
if [ ! -e "${db_folder}TSLN.MDB" ]; then
  echo "Creating the database ${db_folder}TSLN.MDB"
  "$program_dir/tsln-initdb" "${db_folder}TSLN.MDB"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display is available. Start it under a virtual one instead:" >&2
  echo "  xvfb-run -a scripts/run.sh" >&2
  exit 1
fi
exec "$program_dir/tessaline" "$@"
