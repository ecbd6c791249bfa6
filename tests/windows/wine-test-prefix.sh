# shellcheck shell=bash
# Sourced by the tests that run Windows programs under wine in a prefix of their own, so that
# they can run beside each other and leave nothing behind: make_wine_prefix makes the prefix (in
# a fresh temporary folder, with a Documents folder of its own), wine_user runs a program in it
# through scripts/wine-run.sh (as an unprivileged user when the test runs as root), and the
# prefix, its wineserver and its programs go when the test ends.
# After make_wine_prefix: $wine_dir is the folder (programs may be copied there),
# $wine_documents the prefix's Documents folder on the Unix side.

wine_run=${VESMAR_WINE_RUN:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/wine-run.sh}

wine_user() {  # wine_user PROGRAM ARGS...: runs PROGRAM under wine in the test's prefix
  "$wine_run" "$@"
}

cleanup_wine_prefix() {
  if [ -n "${VESMAR_WINEPREFIX:-}" ] && [ -f "$VESMAR_WINEPREFIX/system.reg" ]; then
    wine_user wineserver -k >/dev/null 2>&1 || true
  fi
  [ -z "${wine_dir:-}" ] || rm -rf "$wine_dir"
}

make_wine_prefix() {
  wine_dir=$(mktemp -d "${TMPDIR:-/tmp}/vesmar-wine.XXXXXX")
  trap cleanup_wine_prefix EXIT
  # wine-run.sh may run wine as another user, who reads the programs copied here.
  chmod 0755 "$wine_dir"
  # A folder that is not there yet: wine-run.sh makes it for the user that runs wine.
  export VESMAR_WINEPREFIX="$wine_dir/wine/prefix"
  wine_user cmd /c exit >/dev/null
  # Wine links the user's Documents to the Unix home, which the tests share: each gets its own.
  local user
  for user in "$VESMAR_WINEPREFIX"/drive_c/users/*/; do
    [ "$(basename "$user")" = Public ] && continue
    wine_documents=${user}Documents
  done
  rm -f "$wine_documents"
  mkdir "$wine_documents"
  chown --reference="$VESMAR_WINEPREFIX" "$wine_documents"
}

wait_for_exit() {  # wait_for_exit PID SECONDS: the job's exit status, or 124 when it is still on
  local pid=$1
  for _ in $(seq $(($2 * 10))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    return 124
  fi
  local status=0
  wait "$pid" || status=$?
  return "$status"
}

link_cjk_fonts() {  # lets the prefix draw Korean text where the programs ask for Latin fonts
  # Windows links its fonts to a CJK one for the characters they lack; a fresh wine prefix has
  # no such links, and draws boxes. The dialogs' fonts are linked to the Korean font that
  # Vesmar's Debian build already needs (fonts-nanum). GDI+, which draws the pies' labels,
  # follows no links under wine: the page's Arial is that font instead (its Latin letters are
  # Arial's size).
  local font
  for font in Tahoma "Microsoft Sans Serif" "MS Shell Dlg" "Segoe UI"; do
    wine_user reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
      /v "$font" /t REG_MULTI_SZ /d 'NanumGothic.ttf,NanumGothic' /f >/dev/null
  done
  wine_user reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /d NanumGothic /f >/dev/null
}
