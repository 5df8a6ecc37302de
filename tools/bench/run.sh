#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the benchmarks if needed and runs them headless:
#   tools/bench/run.sh [FIGURE...]
# Each figure prints its two measured medians, their ratio and the target;
# the last line says how many targets were met. The build goes to build/
# (or $VORANDEL_BUILD_DIR), configured on first use. The benchmark itself
# draws offscreen; the start-up figures are also taken on a private X server
# (Xvfb), where the game and the windows it is compared with are real X
# windows, and under the headless sway of the end-to-end checks, which the
# benchmark starts itself; the click figures are taken on that X server.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${VORANDEL_BUILD_DIR:-$root/build}"
"$root/tools/deps.sh"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="${VORANDEL_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target vorandel_bench >/dev/null
# The board and window figures are taken on a 1280 x 1024 screen, where a
# 100 x 100 board scrolls in a window of the screen's size.
QT_QPA_PLATFORM="offscreen:configfile=$root/tools/bench/screen-1280x1024.json" exec "$root/tests/e2e/run-under-xvfb.sh" "$build/tools/bench/vorandel_bench" "$root" "$@"
