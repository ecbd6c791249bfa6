#!/usr/bin/env bash
# Runs one Windows program under wine64 for the tests and CI: scripts/wine-run.sh PROGRAM ARGS...
# (CMake's test emulator for the cross-build puts it before every test program). PROGRAM may also
# be one of wine's own programs (wineboot, reg, ...), or wineserver, which runs as it is.
#
# As root, wine would map Windows' read-only files to Unix permission bits that root ignores, so
# a replacement that Windows refuses would succeed. Run as root, this runs wine as the
# unprivileged user vesmar-wine instead (created when missing), with its own prefix; otherwise as
# the calling user with ~/.local/share/vesmar/wine. VESMAR_WINEPREFIX names another prefix.
#
# One wineserver is kept running between programs (a cold one costs a second each); the prefix
# is made once, under a lock, so parallel tests share it. Every run is bounded
# (VESMAR_WINE_TIMEOUT seconds, 300 by default), and wine's note that the 32-bit wine is missing
# is dropped from standard error. The program's exit status is this script's.
set -uo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 PROGRAM [ARGUMENT...]" >&2
  exit 2
fi
wine_user=vesmar-wine
limit=${VESMAR_WINE_TIMEOUT:-300}
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)

if [ "$(id -u)" -eq 0 ] && [ -z "${VESMAR_WINE_AS_ROOT:-}" ]; then
  if ! id -u "$wine_user" >/dev/null 2>&1; then
    # Two tests may start at once: one creates the user, the other finds it.
    flock /run/vesmar-wine-user.lock sh -c "id -u $wine_user >/dev/null 2>&1 ||
      useradd --system --create-home --home-dir /var/lib/$wine_user --shell /usr/sbin/nologin \
        $wine_user"
  fi
  home=$(getent passwd "$wine_user" | cut -d: -f6)
  # A prefix of the caller's own (a test's, in its temporary folder) whose folder is not there
  # yet gets that folder made for the user: wine makes no prefix in a folder another user owns.
  if [ -n "${VESMAR_WINEPREFIX:-}" ] && [ ! -e "$(dirname "$VESMAR_WINEPREFIX")" ]; then
    mkdir -p "$(dirname "$VESMAR_WINEPREFIX")"
    chown "$wine_user:" "$(dirname "$VESMAR_WINEPREFIX")"
  fi
  # The user must reach the program, and start in the caller's working folder (a test's, in a
  # build tree that may sit under a private folder such as /root): each folder on the way to
  # both is made passable for that user alone.
  pass_through() {
    local dir=$1
    while [ "$dir" != / ]; do
      if ! runuser -u "$wine_user" -- test -x "$dir"; then setfacl -m "u:$wine_user:x" "$dir"; fi
      dir=$(dirname "$dir")
    done
  }
  if [ -e "$1" ]; then pass_through "$(dirname "$(readlink -f "$1")")"; fi
  pass_through "$(pwd -P)"
  # The X display, for the tests that open windows, stays reachable through its cookie file.
  if [ -n "${XAUTHORITY:-}" ] && [ -f "$XAUTHORITY" ]; then
    setfacl -m "u:$wine_user:r" "$XAUTHORITY" 2>/dev/null || true
  fi
  exec runuser -u "$wine_user" -- env HOME="$home" USER="$wine_user" LOGNAME="$wine_user" \
    WINEPREFIX="${VESMAR_WINEPREFIX:-${WINEPREFIX:-$home/prefix}}" VESMAR_WINE_TIMEOUT="$limit" \
    VESMAR_WINE_AS_ROOT=done "$0" "$@"
fi

export WINEPREFIX=${VESMAR_WINEPREFIX:-${WINEPREFIX:-$HOME/.local/share/vesmar/wine}}
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG=${WINEDEBUG:--all}
export WINEARCH=win64
mkdir -p "$(dirname "$WINEPREFIX")"

quiet() {  # standard error without the note on the missing 32-bit wine
  grep -v -e 'wine32 is missing' -e 'multiarch needs to be enabled' -e 'dpkg --add-architecture' \
    -e 'apt-get install wine32' >&2
}

# The prefix, made once; then the server that outlives each program for ten minutes.
# What wine says while it makes the prefix is shown only when that fails.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  if ! flock -o "$WINEPREFIX.lock" sh -c '[ -f "$WINEPREFIX/system.reg" ] || { wineboot --init &&
    wineserver --wait; }' >"$WINEPREFIX.log" 2>&1; then
    quiet <"$WINEPREFIX.log"
    echo "wine-run: cannot make the wine prefix $WINEPREFIX" >&2
    exit 125
  fi
fi
if [ "$1" = wineserver ]; then
  shift
  exec timeout --kill-after=10 "$limit" wineserver "$@"
fi
wineserver --persistent=600 >/dev/null 2>&1 || true
# The first program of a new server starts wine's own services (services.exe, winedevice.exe,
# explorer.exe...), which inherit its standard output and error and live as long as the server.
# Given those of a test, they would keep the test's pipe open for ten minutes after it ended.
# So when this prefix's services are not running yet, a program with nothing to inherit starts
# them first. The look and the start are one step under the prefix's lock: a test that started
# at the same moment waits until the services are all up, rather than seeing services.exe
# half-started and starting the rest itself. The lock's descriptor is not handed to wine, whose
# services would otherwise hold the lock for as long as they run.
services_running() {
  local pid
  for pid in $(pgrep -u "$(id -u)" -x services.exe); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && return 0
  done
  return 1
}
exec {lock}>>"$WINEPREFIX.lock"
flock "$lock"
if ! services_running; then
  timeout 60 "$wine" cmd /c exit </dev/null >/dev/null 2>&1 {lock}>&- || true
fi
exec {lock}>&-

timeout --kill-after=10 "$limit" "$wine" "$@" 2> >(quiet)
status=$?
[ $status -eq 124 ] && echo "wine-run: $1 did not end within $limit s" >&2
exit $status
