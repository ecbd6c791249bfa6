#!/usr/bin/env bash
# The Windows installer under wine, in a prefix of its own: a silent install puts both programs
# with everything they load into %LOCALAPPDATA%\Programs\Vesmar, a Start-menu entry and the
# uninstall key; the installed vesmar-report.exe prints the version; the silent uninstall then
# closes the installed vesmar.exe when it runs (with a display: run-on-xvfb.sh) and leaves no
# file, no entry and no key behind (the start-at-login value included).
# Usage: [run-on-xvfb.sh] installer-test.sh INSTALLER VERSION RUN_VALUE [OBJDUMP]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/windows/wine-test-prefix.sh
. "$here/wine-test-prefix.sh"
[ $# -ge 3 ] || {
  echo "usage: $0 INSTALLER VERSION RUN_VALUE [OBJDUMP]" >&2
  exit 2
}
installer=$1 version=$2 run_value=$3 objdump=${4:-x86_64-w64-mingw32-objdump}

make_wine_prefix
cp "$installer" "$wine_dir/"
setup="$wine_dir/$(basename "$installer")"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vesmar'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
unix_path() {  # the Unix path of a Windows path in the prefix
  wine_user winepath -u "$1" 2>/dev/null | tr -d '\r'
}
registry_value() {  # registry_value KEY NAME: the value's data, or nothing
  wine_user reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$2 *REG_[A-Z]* *//p"
}

wine_user "$setup" /S
local_app_data=$(wine_user cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')
install_dir=$(unix_path "$local_app_data\\Programs\\Vesmar")
start_menu=$(unix_path "$(wine_user cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')\\Microsoft\\Windows\\Start Menu\\Programs")

for file in vesmar.exe vesmar-report.exe Uninstall.exe LICENSE.txt; do
  [ -f "$install_dir/$file" ] || fail "$file is not in $install_dir"
done
[ -f "$start_menu/Vesmar.lnk" ] || fail "no Start-menu entry in $start_menu"
[ "$(registry_value "$uninstall_key" DisplayVersion)" = "$version" ] ||
  fail "the uninstall key does not name version $version"
[ "$(registry_value "$uninstall_key" UninstallString)" = "\"$local_app_data\\Programs\\Vesmar\\Uninstall.exe\"" ] ||
  fail "the uninstall key does not name the installed uninstaller"

# Every DLL a program imports is either installed beside it or one of Windows' own, which wine
# keeps in system32: a compiler runtime left out would stop the program on a machine without it.
system32=$(unix_path 'C:\windows\system32')
for program in vesmar.exe vesmar-report.exe; do
  [ -f "$install_dir/$program" ] || continue
  while read -r dll; do
    if [ -z "$(find "$install_dir" "$system32" -maxdepth 1 -iname "$dll" -print -quit)" ]; then
      fail "$program needs $dll, which is neither installed nor a Windows DLL"
    fi
  done < <("$objdump" -p "$install_dir/$program" | sed -n 's/^\s*DLL Name: *//p' | tr -d '\r')
done

# The installed program runs from where it was installed, with no search path of the build's.
printed=$(cd "$wine_dir" && WINEPATH='' wine_user "$local_app_data\\Programs\\Vesmar\\vesmar-report.exe" \
  --version | tr -d '\r') || true
[ "$printed" = "vesmar-report $version" ] ||
  fail "the installed vesmar-report.exe --version printed '$printed'"

# As if "Start at login" had been checked, and Vesmar running from where it was installed: the
# uninstaller must close it (it holds its executable open, which Windows does not let anyone
# delete) before it removes the files.
wine_user reg add "$run_key" /v "$run_value" /d "\"$local_app_data\\Programs\\Vesmar\\vesmar.exe\" --minimized" /f >/dev/null
vesmar_job=""
if [ -n "${DISPLAY:-}" ]; then
  wine_user "$local_app_data\\Programs\\Vesmar\\vesmar.exe" >/dev/null 2>&1 &
  vesmar_job=$!
  for _ in $(seq 300); do
    xdotool search --name '^Logging Application Time$' >/dev/null 2>&1 && break
    sleep 0.1
  done
  xdotool search --name '^Logging Application Time$' >/dev/null 2>&1 ||
    fail "the installed vesmar.exe showed no window"
fi
# The uninstaller copies itself to a temporary folder and runs from there, so that it can delete
# itself: the test waits for it to be done.
wine_user "$install_dir/Uninstall.exe" /S
for _ in $(seq 300); do
  [ -e "$install_dir" ] || break
  sleep 0.1
done
if [ -e "$install_dir" ]; then
  fail "files are left after the uninstall: $(find "$install_dir" | tr '\n' ' ')"
fi
if [ -n "$vesmar_job" ] && ! wait_for_exit "$vesmar_job" 10; then
  fail "the uninstaller left vesmar.exe running"
fi
[ ! -e "$start_menu/Vesmar.lnk" ] || fail "the Start-menu entry is left after the uninstall"
wine_user reg query "$uninstall_key" >/dev/null 2>&1 && fail "the uninstall key is left"
[ -z "$(registry_value "$run_key" "$run_value")" ] || fail "the start-at-login value is left"
exit "$failures"
