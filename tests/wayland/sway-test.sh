# The frame the sway end-to-end tests share, sourced by them after their own checks:
#
#   . "$here/sway-test.sh" NAME [xwayland]
#
# makes the work folder tmp (/tmp/vesmar-NAME.XXXXXX; KEEP=1 keeps it) with tmp/home, tmp/run
# and tmp/bin, ends the processes in pids and sway on exit, starts a headless sway through
# sway-session.sh (with XWayland too when asked) and loads its session.env. It sets session, the
# command prefix that runs a client in that desktop, and defines fail, view_of and wait_for_view.
# The sourcing script sets here (its folder).
# shellcheck shell=bash disable=SC2154,SC2034  # here: set by the sourcing script, session: used by it

tmp=$(mktemp -d "/tmp/vesmar-$1.XXXXXX")
chmod 0755 "$tmp"  # sway's user goes through it to its runtime folder
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    "$here/sway-session.sh" stop "$tmp/sway" || true
    [ -n "${KEEP:-}" ] || rm -rf "$tmp"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    for log in "$tmp"/*.log "$tmp/sway/sway.log"; do
        [ -f "$log" ] && { echo "--- $log" >&2; tail -n 30 "$log" >&2; }
    done
    exit 1
}

"$here/sway-session.sh" start "$tmp/sway"
[ "${2:-}" != xwayland ] || "$here/sway-session.sh" xenv "$tmp/sway"
# shellcheck disable=SC1091
. "$tmp/sway/session.env"
if [ "${2:-}" = xwayland ]; then
    [ -n "${DISPLAY:-}" ] || fail "sway started no XWayland"
fi

mkdir -p "$tmp/home" "$tmp/run" "$tmp/bin"
chmod 0700 "$tmp/run"
session=(env -i PATH="$PATH" HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/run" LANG=C.UTF-8
    XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=sway WAYLAND_DISPLAY="$WAYLAND_DISPLAY"
    SWAYSOCK="$SWAYSOCK")

# The view whose pid is $1, as "id shell"; empty until it is mapped.
view_of() {
    swaymsg -s "$SWAYSOCK" -t get_tree | python3 -c '
import json, sys
want = int(sys.argv[1])
def walk(node):
    if node.get("pid") == want and node.get("shell"):
        print(node["id"], node["shell"])
        sys.exit(0)
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))' "$1"
}
wait_for_view() {  # wait_for_view PID WHAT: prints the view as "id shell"
    local view=""
    for _ in $(seq 600); do
        view=$(view_of "$1")
        [ -n "$view" ] && { echo "$view"; return; }
        kill -0 "$1" 2>/dev/null || fail "$2 ended before showing a window"
        sleep 0.1
    done
    fail "$2 showed no window within 60 s"
}
