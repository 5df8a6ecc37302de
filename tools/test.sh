#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds everything and runs every test headless.
# With --sanitize, a second build with AddressSanitizer and
# UndefinedBehaviorSanitizer runs the whole suite again.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/deps.sh"

run_suite() {
  local build="$1"; shift
  VORANDEL_BUILD_DIR="$build" "$root/tools/build.sh" "$@"
  (cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" --timeout 600)
}

run_suite "${VORANDEL_BUILD_DIR:-$root/build}"
if [ "${1:-}" = "--sanitize" ]; then
  export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=0"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
  run_suite "$root/build-sanitize" -DVORANDEL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
fi
