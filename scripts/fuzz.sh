#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and the address and undefined-behaviour
# sanitizers into build-fuzz/, and runs one of them (or each in turn) for a number of seconds.
#   scripts/fuzz.sh [target] [seconds]
# Targets: fuzz_merge, fuzz_merge_expr, fuzz_rtf_lenient, fuzz_rtf_strict, fuzz_rtf_roundtrip,
# fuzz_soap_answer, fuzz_picture_decoder, fuzz_rtf_picture.
# Corpora grow in build-fuzz/corpus/<target> from seeds out of tests/fixtures and tests/fuzz/seeds.
# A run goes on past what it finds, for all its time: each crash, hang or memory blow-up is kept
# with the input that caused it in build-fuzz/artifacts/<target>/ (crash-*, timeout-*, oom-*), and
# build-fuzz/fuzz-<target>.log tells what each was. Not part of the tests.
# Time-outs count wall-clock time: on a machine busy with other work, time a kept timeout-* input
# again alone before mending anything.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
all=(fuzz_merge fuzz_merge_expr fuzz_rtf_lenient fuzz_rtf_strict fuzz_rtf_roundtrip
  fuzz_soap_answer fuzz_picture_decoder fuzz_rtf_picture)
target="${1:-all}"
seconds="${2:-60}"
if [ "$target" = all ]; then targets=("${all[@]}"); else targets=("$target"); fi

bash scripts/deps.sh sanitize
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DTSLN_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "${FUZZ_BUILD_JOBS:-4}" --target "${targets[@]}"

# Copies files into a corpus under names of their contents.
copy_seeds() {
  local dir=$1
  shift
  for f in "$@"; do cp "$f" "$dir/$(sha1sum "$f" | cut -c1-16)"; done
}

# Seeds: the templates, documents, answers and pictures the tests use.
seed() {
  local name=$1 dir=build-fuzz/corpus/$1
  mkdir -p "$dir"
  [ -z "$(ls -A "$dir")" ] || return 0
  case "$name" in
  fuzz_merge_expr)
    local i=0
    while IFS= read -r line; do
      printf '%s%s' "$((i % 6))" "$line" >"$dir/expr$i"
      i=$((i + 1))
    done <tests/fuzz/seeds/expressions.txt
    ;;
  fuzz_soap_answer) copy_seeds "$dir" tests/fuzz/seeds/soap_answer/* ;;
  fuzz_picture_decoder) copy_seeds "$dir" tests/fixtures/merge/pictures/*.{jpg,png,gif,bmp,ico,bin} ;;
  fuzz_rtf_picture) copy_seeds "$dir" tests/fuzz/seeds/rtf_picture/* ;;
  *) copy_seeds "$dir" $(find tests/fixtures/rtf tests/fixtures/merge -name '*.rtf') ;;
  esac
}

dictionary() {
  case "$1" in
  fuzz_merge) cat tests/fuzz/merge.dict tests/fuzz/rtf.dict ;;
  fuzz_merge_expr) cat tests/fuzz/merge.dict ;;
  fuzz_soap_answer) cat tests/fuzz/soap.dict ;;
  fuzz_picture_decoder) ;;
  *) cat tests/fuzz/rtf.dict ;;
  esac
}

for t in "${targets[@]}"; do
  seed "$t"
  dict=build-fuzz/fuzz/$t.dict
  dictionary "$t" >"$dict"
  extra=()
  [ -s "$dict" ] && extra=(-dict="fuzz/$t.dict")
  artifacts=build-fuzz/artifacts/$t/
  mkdir -p "$artifacts"
  echo "== $t for ${seconds}s"
  # One child process at a time, restarted after each finding.
  (cd build-fuzz && QT_QPA_PLATFORM=offscreen UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "fuzz/$t" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=2 -max_len=16384 -print_final_stats=1 \
    -artifact_prefix="$root/$artifacts" "${extra[@]}" "corpus/$t") 2>&1 | tee "build-fuzz/fuzz-$t.log" ||
    echo "== $t left findings in $artifacts"
done
