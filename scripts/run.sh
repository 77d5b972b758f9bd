#!/usr/bin/env bash
# Builds the Release configuration and runs the main job: the launcher Brasmoor, started from the run
# folder that holds the project's demo data (data/demo, copied there by the build). The run is ended
# from outside after RUN_SECONDS (5 by default) with SIGINT, as a player closing the window would.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release

run_folder="$root/build/release/run"
program="$root/build/release/BrasmoorPC/Brasmoor"
seconds="${RUN_SECONDS:-5}"
echo "Starting $program in $run_folder (it reads boot/appconfig.txt there); SIGINT in ${seconds} s."
cd "$run_folder"
set +e
timeout --preserve-status -s INT "$seconds" "$program" "$@"
code=$?
set -e
echo "Brasmoor ended with exit code $code."
case "$code" in
  0) echo "0: the engine started, ran its frame loop until the signal closed its window, and ended the process as the shipped configuration asks (exit code 0)." ;;
  1) echo "1: the engine's start-up failed, so the run ended without a frame (the message above says so)." ;;
  130|143) echo "$code: the signal arrived before the engine's window existed, so the process ended by the signal itself." ;;
  *) echo "$code: an unexpected end; the output above tells why." ;;
esac
exit "$code"
