#!/bin/sh
# Runs a test program on a Wayland compositor of its own (weston without a
# screen, in a runtime folder of its own) and with no X server.
set -eu
command -v weston >/dev/null || { echo "weston is not installed (scripts/dev installs it)" >&2; exit 1; }
runtime=$(mktemp -d)
weston_pid=
cleanup() {
  [ -z "$weston_pid" ] || { kill "$weston_pid" 2>/dev/null || true; wait "$weston_pid" 2>/dev/null || true; }
  rm -rf "$runtime"
}
trap cleanup EXIT
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket=test --idle-time=0 >"$runtime/weston.log" 2>&1 &
weston_pid=$!
tries=0
until [ -S "$runtime/test" ]; do
  tries=$((tries + 1))
  if [ "$tries" -gt 300 ]; then echo "weston did not start:" >&2; cat "$runtime/weston.log" >&2; exit 1; fi
  sleep 0.1
done
env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=test QT_QPA_PLATFORM=wayland "$@"
