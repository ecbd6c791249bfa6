#!/usr/bin/env bash
# Starts and stops a headless sway for tests. Sway refuses to run as root, so it runs as nobody
# (65534) with a runtime folder of its own; root clients can still use its sockets.
#
#   sway-session.sh start DIR   starts sway in DIR (created; its parents must let nobody
#                               through), waits for its sockets and writes
#                               DIR/session.env: SWAY_PID, SWAYSOCK, WAYLAND_DISPLAY (an absolute
#                               path), and, once an X client has run, DISPLAY and XAUTHORITY
#   sway-session.sh xenv DIR    starts XWayland through sway and adds DISPLAY and XAUTHORITY
#   sway-session.sh stop DIR    ends that sway
# Exit status 77 from start when sway is not installed, 1 when it does not come up in time.
set -euo pipefail

command=${1:?start, xenv or stop}
dir=${2:?folder}
uid=65534

wait_for() {  # wait_for SECONDS TEST...: polls TEST every 0.1 s
    local tries=$(($1 * 10))
    shift
    while ! "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

case "$command" in
start)
    command -v sway >/dev/null || { echo "sway is not installed" >&2; exit 77; }
    mkdir -p "$dir"
    chmod 0755 "$dir"
    runtime="$dir/sway-run"
    mkdir -p "$runtime"
    chown "$uid:$uid" "$runtime" 2>/dev/null || true
    chmod 0700 "$runtime"
    cat >"$dir/sway.config" <<CONFIG
output HEADLESS-1 resolution 1280x800
xwayland enable
default_border normal
focus_on_window_activation focus
CONFIG
    chmod 0644 "$dir/sway.config"
    as_user=()
    if [ "$(id -u)" -eq 0 ]; then as_user=(setpriv "--reuid=$uid" "--regid=$uid" --clear-groups); fi
    # sway and the clients it starts work in its runtime folder: the caller's working folder (a
    # build tree under a private folder) may be one sway's user cannot enter.
    (cd "$runtime" && exec env -i PATH="$PATH" HOME="$runtime" XDG_RUNTIME_DIR="$runtime" \
        WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        "${as_user[@]}" sway -c "$dir/sway.config" >"$dir/sway.log" 2>&1) &
    pid=$!
    sock_of() { compgen -G "$runtime/sway-ipc.*.$pid.sock" | head -n 1; }
    up() {
        kill -0 "$pid" 2>/dev/null || return 2
        [ -S "$runtime/wayland-1" ] && [ -n "$(sock_of)" ]
    }
    status=0
    for _ in $(seq 300); do
        status=0
        up || status=$?
        [ "$status" -eq 1 ] || break
        sleep 0.1
    done
    if [ "$status" -ne 0 ]; then
        echo "sway did not open its sockets within 30 s; its log:" >&2
        cat "$dir/sway.log" >&2
        kill "$pid" 2>/dev/null || true
        exit 1
    fi
    {
        echo "SWAY_PID=$pid"
        echo "SWAYSOCK=$(sock_of)"
        echo "WAYLAND_DISPLAY=$runtime/wayland-1"
    } >"$dir/session.env"
    ;;
xenv)
    # shellcheck disable=SC1091
    . "$dir/session.env"
    # sway's children run as its user: they write into its runtime folder.
    child="$dir/sway-run/child.env"
    rm -f "$child"
    swaymsg -s "$SWAYSOCK" exec "env > '$child.part' && mv '$child.part' '$child'" >/dev/null
    wait_for 30 test -s "$child" || { echo "sway ran no child within 30 s" >&2; exit 1; }
    grep -E '^(DISPLAY|XAUTHORITY)=' "$child" >>"$dir/session.env" || true
    ;;
stop)
    [ -f "$dir/session.env" ] || exit 0
    # shellcheck disable=SC1091
    . "$dir/session.env"
    kill "$SWAY_PID" 2>/dev/null || exit 0
    wait_for 10 sh -c "! kill -0 $SWAY_PID 2>/dev/null" || kill -9 "$SWAY_PID" 2>/dev/null || true
    ;;
*)
    echo "unknown command $command" >&2
    exit 2
    ;;
esac
