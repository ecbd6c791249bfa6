#!/usr/bin/env bash
# Installs what building and running Vesmar needs and is missing (nothing the tests alone use),
# builds both programs and their manual pages, installs them for the calling user alone under
# ~/.local (VESMAR_PREFIX names another folder; no sudo), and starts Vesmar. Without a display it
# starts it on a virtual one (Xvfb with the openbox window manager) instead of failing.
#
# It says what it will do before it starts; apt's and the build's own lines go to logs under
# ~/.cache/vesmar/, and a step that fails shows the end of its log. When Vesmar dies, it says so
# in one line and names what it can see wrong among the usual causes.
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=${VESMAR_PREFIX:-$HOME/.local}
logs=${XDG_CACHE_HOME:-$HOME/.cache}/vesmar
mkdir -p "$logs"

headless=0
group=run
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  headless=1
  group=headless
fi

# The web engine's sandbox does not run as root: said before anything is installed or built.
if [ "$(id -u)" -eq 0 ] && [ -z "${QTWEBENGINE_DISABLE_SANDBOX:-}" ]; then
  echo "Vesmar shows its reports with Qt WebEngine, whose sandbox does not run as root." >&2
  echo "Start this as a normal user, or accept running without the sandbox with:" >&2
  echo "  QTWEBENGINE_DISABLE_SANDBOX=1 $0" >&2
  exit 1
fi

missing=$(scripts/deps.sh --missing "$group" | wc -l)
echo "scripts/run.sh will:"
if [ "$missing" -gt 0 ]; then
  how="with sudo"
  [ "$(id -u)" -eq 0 ] && how="as root"
  echo "  1. install $missing missing Debian packages and what they need, $how (scripts/deps.sh $group)"
else
  echo "  1. install nothing: the packages it needs are there"
fi
echo "  2. build vesmar, vesmar-report and their manual pages in build/run"
echo "  3. install them for you alone under $prefix (bin/, share/man/, share/applications/)"
if [ "$headless" = 1 ]; then
  echo "  4. start Vesmar on a virtual display (Xvfb + openbox): \$DISPLAY and \$WAYLAND_DISPLAY are unset"
else
  echo "  4. start Vesmar on this display"
fi

scripts/deps.sh "$group"

step() {  # step WHAT LOG COMMAND...: runs the command with its output in the log
  local what=$1 log=$2
  shift 2
  echo "$what (log: $log)"
  if ! "$@" >"$log" 2>&1; then
    echo "Failed: $what. The end of $log:" >&2
    tail -n 20 "$log" >&2
    exit 1
  fi
}
step "Configuring" "$logs/configure.log" cmake -S . -B build/run -G Ninja -DVESMAR_BUILD_TESTS=OFF \
  -DVESMAR_BUILD_BENCH=OFF -DCMAKE_INSTALL_PREFIX="$prefix"
step "Building (a few minutes on a fresh machine)" "$logs/build.log" cmake --build build/run
step "Installing under $prefix" "$logs/install.log" cmake --install build/run

echo "Installed $prefix/bin/vesmar and $prefix/bin/vesmar-report."
case ":$PATH:" in
*":$prefix/bin:"*) ;;
*)
  if [ "$prefix" = "$HOME/.local" ] && grep -qs '\.local/bin' "$HOME/.profile"; then
    echo "Your ~/.profile puts $prefix/bin on PATH from your next login; in this shell:"
  else
    echo "$prefix/bin is not on your PATH; add it with:"
  fi
  echo "  export PATH=\"$prefix/bin:\$PATH\""
  ;;
esac
if command -v man >/dev/null; then
  echo "Their manual pages: man vesmar, man vesmar-report (with $prefix/bin on PATH)."
else
  echo "Their manual pages are in $prefix/share/man/man1 (no man program is installed)."
fi

# One line on an abnormal end, then what can be checked among the usual causes: the web engine
# needs a writable /dev/shm with room, a sandbox that can make a user namespace, and fonts.
explain_death() {  # explain_death STATUS
  local status=$1 why causes=()
  if [ "$status" -gt 128 ]; then
    why="was killed by signal $(kill -l "$((status - 128))" 2>/dev/null || echo "$((status - 128))")"
  else
    why="ended with exit status $status"
  fi
  if [ ! -d /dev/shm ] || [ ! -w /dev/shm ]; then
    causes+=("/dev/shm is missing or not writable")
  elif [ "$(df -Pk /dev/shm | awk 'NR == 2 { print $4 }')" -lt 65536 ]; then
    causes+=("/dev/shm has less than 64 MB free")
  fi
  if [ -z "${QTWEBENGINE_DISABLE_SANDBOX:-}" ] && ! unshare --user true 2>/dev/null; then
    causes+=("this system refuses user namespaces (a container or a chroot?), which the web engine's sandbox may need: QTWEBENGINE_DISABLE_SANDBOX=1 runs without it")
  fi
  if [ -z "$(fc-list 2>/dev/null | head -n 1)" ]; then
    causes+=("no fonts are installed (fc-list lists none)")
  fi
  echo "Vesmar $why; its own messages are above." >&2
  if [ ${#causes[@]} -eq 0 ]; then
    echo "  /dev/shm, the web engine's sandbox and the fonts look fine." >&2
  fi
  for cause in "${causes[@]}"; do echo "  Possible cause: $cause." >&2; done
}

# Ctrl+C reaches Vesmar too, which saves and ends: that end is not a death.
interrupted=0
trap 'interrupted=1' INT TERM
run_vesmar() {
  local status=0
  "$prefix/bin/vesmar" || status=$?
  if [ "$status" -ne 0 ] && [ "$interrupted" = 0 ]; then
    explain_death "$status"
  fi
  return "$status"
}

if [ "$headless" = 0 ]; then
  run_vesmar
  exit
fi

displayfile=$(mktemp)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -f "$displayfile"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$displayfile" ] && break
  sleep 0.1
done
if [ ! -s "$displayfile" ]; then
  echo "Xvfb did not start within 10 s." >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$displayfile")"
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
echo "Vesmar records on virtual display $DISPLAY; its files go to ~/Documents/Vesmar/Log/."
if command -v x11vnc >/dev/null; then
  echo "Look at it with: x11vnc -display $DISPLAY. Ctrl+C ends it."
else
  echo "Ctrl+C ends it."
fi
run_vesmar
