#!/usr/bin/env bash
# Builds the test configuration (AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs every test with CTest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
cmake --preset test
cmake --build --preset test
ctest --preset test

# The tests that run several threads, once more under ThreadSanitizer.
cmake --preset tsan
cmake --build --preset tsan
ctest --preset tsan
