#!/usr/bin/env bash
# Prints the folder that holds the database: the "DBPath" setting when it is set, else the user's
# data folder (~/.local/share/Torvane/Tessaline). The folder always ends with "/". The program's
# own tool, in the program folder given as the first argument, reads the setting, so the user's
# file, the system-wide fallback and the file's quoting are read exactly as the program reads them.
set -euo pipefail
program_dir=$(cd "$1" && pwd)
exec "$program_dir/tsln-initdb" --database-folder
