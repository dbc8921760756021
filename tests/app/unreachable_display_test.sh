#!/usr/bin/env bash
# Window test executables started where no display can be reached: each must fail, ending
# non-zero and reporting no test as skipped (CTest counts a skipped test as not run, never as
# failed, so a lost display would pass unnoticed).
# Usage: unreachable_display_test.sh <window test executable>...
set -u
status=0
for exe in "$@"; do
  name=$(basename "$exe")
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY GDK_BACKEND=x11 NO_AT_BRIDGE=1 "$exe" 2>&1)
  rc=$?
  if [ "$rc" -eq 0 ]; then
    echo "FAIL: $name ended with 0 without a display" >&2
    status=1
  fi
  if grep -q '\[  SKIPPED \]' <<<"$out"; then
    echo "FAIL: $name reported its tests as skipped without a display" >&2
    status=1
  fi
  if ! grep -q 'no display' <<<"$out"; then
    echo "FAIL: $name did not say that it found no display" >&2
    status=1
  fi
done
exit $status
