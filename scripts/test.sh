#!/usr/bin/env bash
# Builds the test configuration (AddressSanitizer and UndefinedBehaviorSanitizer) and runs
# every test with CTest; then builds and runs the threaded tests under ThreadSanitizer and
# the fuzz targets (clang libFuzzer) over their corpora and for a short time each.
# Prints the wall time of each stage at the end.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

timings=()
report() {
  local rc=$?
  if [ ${#timings[@]} -gt 0 ]; then
    echo "Stage times:"
    printf '  %s\n' "${timings[@]}"
  fi
  exit $rc
}
trap report EXIT

stage() {
  local name="$1"
  shift
  local start=$SECONDS
  echo "== $name"
  "$@"
  timings+=("$(printf '%-16s %4d s' "$name" $((SECONDS - start)))")
}

jobs="$(nproc)"
stage install    bash scripts/install-deps.sh
stage configure  cmake --preset test
stage build      cmake --build --preset test -j "$jobs"
stage tests      ctest --preset test -j "$jobs"

# The tests that run several threads, once more under ThreadSanitizer: only their programs
# are built.
stage tsan-config cmake --preset tsan
stage tsan-build cmake --build --preset tsan -j "$jobs"
stage tsan-tests ctest --preset tsan -j "$jobs"

# Every reader of outside input: its corpus, then a short bounded fuzzing run.
stage fuzz       bash scripts/fuzz.sh
