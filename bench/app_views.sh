#!/usr/bin/env bash
# The window's views on a big month: click-to-painted times and PSS (bench/AppViewsBench.cpp),
# run on a private Xvfb with openbox in a throw-away home. Run it while no other Qt WebEngine
# program runs: PSS shares library pages among every process that maps them.
# Usage: bench/app_views.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
exec "$root/tests/app/run-on-xvfb.sh" --wm "$build/bench/app_views_bench"
