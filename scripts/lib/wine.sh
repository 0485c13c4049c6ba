# Shared by the scripts that run Windows programs: a Wine prefix and an X display of their own.
# Source it, then call x_display and then wine_prefix (a prefix started without a display never
# shows a window); both are undone when the script exits.

WINE64=/usr/lib/wine/wine64
WINESERVER64=/usr/lib/wine/wineserver64
export WINEDEBUG=-all
# The prefix needs neither the .NET nor the HTML engine set-up; skipping them saves most of its start.
export WINEDLLOVERRIDES="mscoree,mshtml="

# Each step may find its process gone already; that must not stop the next one under set -e.
_wine_cleanup() {
  if [ -n "${WINEPREFIX:-}" ]; then "$WINESERVER64" -k 2>/dev/null || true; fi
  if [ -n "${_XVFB_PID:-}" ]; then kill "$_XVFB_PID" 2>/dev/null || true; fi
}
trap _wine_cleanup EXIT

# wine_prefix DIR: makes a fresh prefix in DIR (replacing what is there) and exports WINEPREFIX.
wine_prefix() {
  rm -rf "$1"
  mkdir -p "$1"
  export WINEPREFIX="$1"
  "$WINE64" wineboot -i >/dev/null 2>&1
  "$WINESERVER64" -w
  wine_fonts "$1"
  wine_crashes_end "$1"
}

# wine_crashes_end DIR: a program that crashes in the prefix ends at once, its backtrace printed.
# By default Wine's debugger shows a crash dialog and waits for a click that no test gives: the
# crash would hang its layer, without a word, until the layer's time runs out.
wine_crashes_end() {
  printf '\n[Software\\\\Wine\\\\WineDbg]\n"ShowCrashDialog"=dword:00000000\n' >>"$1/user.reg"
}

# wine_fonts DIR: puts Wine's own Tahoma, Symbol and Marlett (package fonts-wine) into the prefix's
# font folder. This Wine does not load them from its data folder, and without them the windows
# would be drawn in a stand-in face, Label8's sign without Symbol and the close box without Marlett.
wine_fonts() {
  local fonts="$1/drive_c/windows/Fonts"
  mkdir -p "$fonts"
  for font in tahoma tahomabd symbol marlett; do
    [ -f "/usr/share/wine/fonts/$font.ttf" ] && cp "/usr/share/wine/fonts/$font.ttf" "$fonts/"
  done
  return 0
}

# x_display: starts Xvfb on a free display number and exports DISPLAY.
x_display() {
  local n=${1:-90}
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  _XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && return 0; sleep 0.1; done
  echo "Xvfb did not start on :$n" >&2
  return 1
}

# windows_path PATH: the Windows path of a Unix path; Wine shows the Unix root as drive Z:.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# Tests run Wine as the unprivileged user nobody when started as root: Wine keeps the read-only
# attribute as Unix write permission, which root ignores. The caller sets WINE_TEST_HOME to a folder
# that user owns.
WINE_TEST_UID=65534

# as_test_user COMMAND...: runs the command as that user (as the current user when not root).
as_test_user() {
  if [ "$(id -u)" = 0 ]; then
    setpriv --reuid=$WINE_TEST_UID --regid=$WINE_TEST_UID --clear-groups env HOME="$WINE_TEST_HOME" "$@"
  else
    env HOME="$WINE_TEST_HOME" "$@"
  fi
}

# test_user_prefix DIR: a fresh prefix in DIR (an empty folder the test user owns), with Wine's fonts;
# a copy of the prefix WINE_PREFIX_TEMPLATE where that names one that the test user owns (the
# emulated machine of scripts/vm-tests, where making a prefix takes minutes).
test_user_prefix() {
  if [ -n "${WINE_PREFIX_TEMPLATE:-}" ]; then
    cp -a "$WINE_PREFIX_TEMPLATE/." "$1/"
  else
    as_test_user env WINEPREFIX="$1" "$WINE64" wineboot -i >/dev/null 2>&1
    as_test_user env WINEPREFIX="$1" "$WINESERVER64" -w
  fi
  wine_fonts "$1"
  wine_crashes_end "$1"
  if [ "$(id -u)" = 0 ]; then chown -R $WINE_TEST_UID:$WINE_TEST_UID "$1/drive_c/windows/Fonts"; fi
}
