#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz", clang) and runs each one: first over its seed
# corpus as a regression test, then for a short bounded time. Any finding fails the run.
#   bash scripts/fuzz.sh                 every target, FUZZ_SECONDS (default 30) each, in parallel
#   bash scripts/fuzz.sh NAME [SECONDS]  one target, for longer, by hand
# New inputs go to a scratch folder under build/fuzz/work; findings to build/fuzz/findings.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

only="${1:-}"
seconds="${2:-${FUZZ_SECONDS:-30}}"
limits=(-rss_limit_mb=512 -timeout=5 -max_len=65536)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

manifest=build/fuzz/fuzz_targets.txt
work=build/fuzz/work
findings=build/fuzz/findings
logs=build/fuzz/logs
rm -rf "$work" "$logs"
mkdir -p "$work" "$findings" "$logs"

names=()
while read -r name exe corpus; do
  [ -n "$name" ] || continue
  if [ -n "$only" ] && [ "$name" != "$only" ]; then continue; fi
  names+=("$name")
  mkdir -p "$work/$name"
  (
    set +e
    # Regression: every input of the seed corpus once.
    "$exe" "${limits[@]}" -runs=0 "$corpus" >"$logs/$name.regression.log" 2>&1 || exit 1
    # Fuzzing for a bounded time; the repository's corpus is read, never written.
    "$exe" "${limits[@]}" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$findings/$name-" "$work/$name" "$corpus" >"$logs/$name.fuzz.log" 2>&1 || exit 2
  ) &
  pids+=($!)
done <"$manifest"

if [ ${#names[@]} -eq 0 ]; then
  echo "no fuzz target${only:+ named $only}" >&2
  exit 1
fi

failed=0
for i in "${!names[@]}"; do
  name="${names[$i]}"
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$logs/$name.fuzz.log" | grep -o '[0-9]*$' || true)
    echo "fuzz $name: no finding (${runs:-?} runs in ${seconds}s)"
  else
    failed=1
    echo "fuzz $name: FINDING — last lines of its log:" >&2
    tail -n 40 "$logs/$name".*.log >&2
  fi
done
exit $failed
