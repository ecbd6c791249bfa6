#!/usr/bin/env bash
# Takes the screenshots in docs/screenshots/: the page after each statistics view and the two
# dialogs, from a fixed made-up week, on a private virtual display with a Korean font
# (fonts-nanum). Installs what is missing and builds first.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
cmake -S . -B build/screenshots -G Ninja -DVESMAR_BUILD_BENCH=OFF >/dev/null
cmake --build build/screenshots --target vesmar_screenshots
# The screenshot tool is test tooling and runs like the GUI tests (throw-away home, Xvfb).
tests/app/run-on-xvfb.sh build/screenshots/tests/app/vesmar_screenshots "$PWD/docs/screenshots"
