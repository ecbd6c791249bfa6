# The start-up the GNOME Shell end-to-end tests share, sourced by them: a temporary home and
# runtime folder, two private buses with python3-dbusmock's logind on the system one, a headless
# GNOME Shell on them, and the helpers that wait and that call the test-helper extension.
#
# The sourcing script sets here (its folder), tmp (its temporary folder), pids (what its cleanup
# ends, last first) and python; the functions set HOME, XDG_*, system_bus, session_bus, shell_pid.
# shellcheck shell=bash disable=SC2154  # here, tmp, python: the sourcing script sets them

uuid="vesmar-focus@vesmar"                 # Vesmar's extension
helper_uuid="vesmar-test-helper@vesmar"    # the test-only helper: focus on request, no overview

wait_for() {  # wait_for SECONDS DESCRIPTION COMMAND...
  local seconds=$1 what=$2
  shift 2
  for ((i = 0; i < seconds * 4; i++)); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.25
  done
  echo "FAIL: $what within $seconds s"
  exit 1
}

# The home, runtime folder and settings, all in $tmp; nothing of the caller's desktop is seen.
gnome_session_home() {
  export HOME=$tmp/home XDG_RUNTIME_DIR=$tmp/run
  export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME/gnome-shell/extensions"
  chmod 700 "$XDG_RUNTIME_DIR"
  unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS DBUS_SYSTEM_BUS_ADDRESS SWAYSOCK \
    XDG_SESSION_TYPE XDG_CURRENT_DESKTOP XAUTHORITY || true
  # Settings go to a key file in the temporary home, so no dconf service is needed.
  export GSETTINGS_BACKEND=keyfile
}

# gnome_session_extensions EXTENSION_DIR ENABLED: Vesmar's extension as the build assembled it
# and the test helper, installed before the Shell starts; ENABLED is the Shell's list of the
# enabled ones.
gnome_session_extensions() {
  cp -r "$1" "$XDG_DATA_HOME/gnome-shell/extensions/$uuid"
  cp -r "$here/gnome/$helper_uuid" "$XDG_DATA_HOME/gnome-shell/extensions/"
  gsettings set org.gnome.shell enabled-extensions "$2"
  gsettings set org.gnome.shell welcome-dialog-last-shown-version "'99'"
}

# Two private buses that start no services on demand: the Shell runs without them, and each
# would cost a 2-core machine time. The session bus becomes the script's; every call to
# Vesmar's extension is logged in $tmp/calls.log, to count them.
gnome_session_buses() {
  cat >"$tmp/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  system_bus=$(gnome_session_start_bus system)
  pids+=("$(cat "$tmp/system.pid")")
  session_bus=$(gnome_session_start_bus session)
  pids+=("$(cat "$tmp/session.pid")")
  export DBUS_SESSION_BUS_ADDRESS=$session_bus
  dbus-monitor --session "type='method_call',interface='org.vesmar.FocusedWindow1'" \
    >"$tmp/calls.log" 2>&1 &
  pids+=("$!")
}
gnome_session_start_bus() {  # prints the address; the daemon's pid goes to $tmp/$1.pid
  dbus-daemon --config-file="$tmp/bus.conf" --fork --print-address=1 --print-pid=3 \
    3>"$tmp/$1.pid" | head -n 1
}

# python3-dbusmock's logind on the system bus, which GNOME Shell needs.
gnome_session_logind() {
  DBUS_SYSTEM_BUS_ADDRESS=$system_bus "$python" -m dbusmock --system --template logind \
    >"$tmp/logind.log" 2>&1 &
  pids+=("$!")
  wait_for 30 "the logind stand-in on the system bus" \
    gdbus call --address "$system_bus" -d org.freedesktop.login1 -o /org/freedesktop/login1 \
    -m org.freedesktop.DBus.Peer.Ping
}

# gnome_session_shell WAYLAND_DISPLAY: GNOME Shell, headless, its log in $tmp/shell.log; returns
# once the test helper answers and the Shell has left the overview it starts in, where no
# window has the focus.
gnome_session_shell() {
  DBUS_SYSTEM_BUS_ADDRESS=$system_bus gnome-shell --wayland --headless \
    --virtual-monitor 1280x800 --wayland-display "$1" >"$tmp/shell.log" 2>&1 &
  shell_pid=$!
  pids+=("$shell_pid")
  wait_for 90 "GNOME Shell on the session bus" helper FocusedTitle
  echo "GNOME Shell $(shell /org/gnome/Shell org.freedesktop.DBus.Properties.Get org.gnome.Shell \
    ShellVersion)"
  wait_for 30 "the overview to leave" sh -c "gdbus call --session -d org.gnome.Shell \
    -o /org/vesmar/TestHelper -m org.vesmar.TestHelper1.HideOverview | grep -q true"
}

shell() {  # shell OBJECT METHOD ARGS...: one call to the Shell's bus name
  local object=$1 method=$2
  shift 2
  gdbus call --session -d org.gnome.Shell -o "$object" -m "$method" "$@"
}
helper() {  # helper METHOD ARGS...: one call to the test helper extension
  local method=$1
  shift
  shell /org/vesmar/TestHelper "org.vesmar.TestHelper1.$method" "$@"
}
focus() {  # focus TITLE: gives the window that focus and waits until the Shell says it has it
  wait_for 30 "the window \"$1\" to appear" sh -c "gdbus call --session -d org.gnome.Shell \
    -o /org/vesmar/TestHelper -m org.vesmar.TestHelper1.Activate '$1' | grep -q true"
  wait_for 10 "the focus on \"$1\"" sh -c "gdbus call --session -d org.gnome.Shell \
    -o /org/vesmar/TestHelper -m org.vesmar.TestHelper1.FocusedTitle | grep -qF '$1'"
}
