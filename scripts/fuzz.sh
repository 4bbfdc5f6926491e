#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and the address and undefined-behaviour
# sanitizers into build-fuzz/, and runs one of them (or each in turn) for a number of seconds.
#   scripts/fuzz.sh [target] [seconds]
# Targets: fuzz_merge, fuzz_merge_expr, fuzz_rtf_lenient, fuzz_rtf_strict, fuzz_rtf_roundtrip.
# Corpora grow in build-fuzz/corpus/<target> from seeds out of tests/fixtures; crashes, hangs and
# the inputs that caused them land in build-fuzz/artifacts/<target>/. Not part of the tests.
# The time-out counts wall-clock time: on a machine busy with other work, FUZZ_IGNORE_TIMEOUTS=1
# runs the target in one child process that goes on after a time-out and keeps the input, to be
# timed again alone.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
all=(fuzz_merge fuzz_merge_expr fuzz_rtf_lenient fuzz_rtf_strict fuzz_rtf_roundtrip)
target="${1:-all}"
seconds="${2:-60}"
if [ "$target" = all ]; then targets=("${all[@]}"); else targets=("$target"); fi

bash scripts/deps.sh sanitize
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DTSLN_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "${FUZZ_BUILD_JOBS:-4}" --target "${targets[@]}"

# Seeds: the templates and documents the tests use.
seed() {
  local name=$1 dir=build-fuzz/corpus/$1
  mkdir -p "$dir"
  [ -z "$(ls -A "$dir")" ] || return 0
  case "$name" in
  fuzz_merge)
    find tests/fixtures/merge tests/fixtures/rtf -name '*.rtf' -exec cp -t "$dir" {} + 2>/dev/null || true
    for f in "$dir"/*; do mv "$f" "$dir/$(sha1sum "$f" | cut -c1-16)"; done
    ;;
  fuzz_merge_expr)
    local i=0
    while IFS= read -r line; do
      printf '%s%s' "$((i % 6))" "$line" >"$dir/expr$i"
      i=$((i + 1))
    done <tests/fuzz/seeds/expressions.txt
    ;;
  *)
    find tests/fixtures/rtf tests/fixtures/merge -name '*.rtf' | while read -r f; do
      cp "$f" "$dir/$(sha1sum "$f" | cut -c1-16)"
    done
    ;;
  esac
}

for t in "${targets[@]}"; do
  seed "$t"
  dict=build-fuzz/fuzz/$t.dict
  case "$t" in
  fuzz_merge) cat tests/fuzz/merge.dict tests/fuzz/rtf.dict >"$dict" ;;
  fuzz_merge_expr) cp tests/fuzz/merge.dict "$dict" ;;
  *) cp tests/fuzz/rtf.dict "$dict" ;;
  esac
  artifacts=build-fuzz/artifacts/$t/
  mkdir -p "$artifacts"
  extra=()
  [ "${FUZZ_IGNORE_TIMEOUTS:-0}" = 1 ] && extra=(-fork=1 -ignore_timeouts=1)
  echo "== $t for ${seconds}s"
  (cd build-fuzz && QT_QPA_PLATFORM=offscreen UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "fuzz/$t" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=2 -max_len=16384 -print_final_stats=1 \
    -dict="fuzz/$t.dict" -artifact_prefix="$root/$artifacts" "${extra[@]}" "corpus/$t")
done
