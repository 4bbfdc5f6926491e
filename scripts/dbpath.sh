#!/usr/bin/env bash
# Prints the folder that holds the database: the "DBPath" setting when it is set, else the
# program folder given as the first argument. The folder always ends with "/".
set -euo pipefail
program_dir=$(cd "$1" && pwd)
conf="${XDG_CONFIG_HOME:-$HOME/.config}/Torvane/Tessaline.conf"
folder=""
if [ -f "$conf" ]; then
  folder=$(sed -n 's/^DBPath=//p' "$conf" | head -n 1)
fi
[ -n "$folder" ] || folder="$program_dir"
case "$folder" in */) ;; *) folder="$folder/" ;; esac
printf '%s\n' "$folder"
