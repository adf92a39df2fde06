#!/usr/bin/env bash
# The manual pages render without a single groff warning, for a UTF-8 and
# for an ASCII terminal (man picks the device from the locale).
#   render_test.sh GROFF PAGE...
set -uo pipefail
groff=$1
shift
status=0
for page in "$@"; do
  for device in utf8 ascii; do
    warnings=$("$groff" -man -T"$device" -ww -z "$page" 2>&1)
    if [ -n "$warnings" ]; then
      echo "FAIL: $(basename "$page") on $device:"
      printf '%s\n' "$warnings"
      status=1
    fi
  done
done
[ $status -eq 0 ] && echo "PASS: $# pages, no warning on utf8 or ascii"
exit $status
