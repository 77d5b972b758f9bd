#!/usr/bin/env bash
# Builds the Release configuration and runs the main job.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release
echo "The launcher Brasmoor is not built yet: this command starts it on the demo data once it exists."
