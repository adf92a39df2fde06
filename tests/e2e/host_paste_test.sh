# Bracketed paste: pasted text goes into an open field as typed characters
# (line breaks as blanks); on the entry screen and at the save prompt a paste
# only rings the bell.
source "$(dirname "$0")/lib.sh"
verbed=$1 source_dir=$2
export E2E_SIZE=80x24

# However the program ends, the terminal's paste mode is off again: a paste
# into what runs next comes without the marks.
if [ "${1:-}" != "" ] && [ -z "${HOST_PASTE_END:-}" ]; then
  for way in quit TERM; do
    HOST_PASTE_END=$way bash "$0" "$verbed" "$source_dir" || exit 1
  done
fi
if [ -n "${HOST_PASTE_END:-}" ]; then
  dir=$(make_workdir)
  python3 "$source_dir/tests/e2e/make_dictionary.py" "$dir" "" "singen|1|0|0|to sing"
  start_in "$dir" sh -c "'$verbed'; exec python3 -c 'import os, sys, tty
tty.setraw(0)
open(\"ready\", \"w\").close()
data = os.read(0, 100)
open(\"after.txt\", \"wb\").write(data)' 2>reader-errors.txt"
  wait_for_row 2 "singen"
  case $HOST_PASTE_END in
    quit) send_keys q ;;
    TERM) kill -TERM "$(child_pid)" || fail "no program to signal" ;;
  esac
  _e2e_poll "$E2E_TIMEOUT" test -e "$dir/ready" || fail "the reader did not start"
  paste_text "x"
  expect_exit_status 0
  [ "$(od -An -tx1 "$dir/after.txt" | tr -d ' ')" = 78 ] ||
    fail "after $HOST_PASTE_END the paste came as: $(od -An -c "$dir/after.txt")"
  pass
fi

dir=$(make_workdir)
python3 "$source_dir/tests/e2e/make_dictionary.py" "$dir" "" "singen|1|0|0|to sing" "gehen|0|0|0|to go"
before=$(md5sum <"$dir/verblist.vrb")
bell_flag() { _tmux display-message -p -t e2e:0 '#{window_bell_flag}'; }
_rang() { [ "$(bell_flag)" = 1 ]; }

start_in "$dir" "$verbed"
wait_for_row 2 "singen"
screen=$(screen_text)
# Commands, a quit and a yes: none of them acts.
paste_text $'cde\x1bqy\n'
_e2e_poll "$E2E_TIMEOUT" _rang || fail "no bell for a paste on the entry screen"
sleep 0.3
[ "$(screen_text)" = "$screen" ] || fail "a paste changed the entry screen"
# The same bytes sent raw, as a terminal does: the marks hold it together.
send_bytes 1b 5b 32 30 30 7e 71 1b 5b 32 30 31 7e
sleep 0.3
[ "$(screen_text)" = "$screen" ] || fail "a raw bracketed paste changed the entry screen"

# Into the definition, over "to sing".
send_keys F1
wait_for_cursor 0,20,1
paste_text $'hören\nab\n'  # tmux sends each line break as CR
wait_for_row 21 "hören ab"
wait_for_cursor 8,20,1
send_keys Enter
wait_for_row 21 "DEFINITION: hören ab"
send_keys Escape
wait_for_text "Save this entry? (Y/N)"
paste_text "y"
sleep 0.3
expect_screen_has "Save this entry? (Y/N)"
[ "$(md5sum <"$dir/verblist.vrb")" = "$before" ] || fail "a pasted y saved the entry"
send_text y
expect_exit_status 0
# Stored as code page 437, the list sorted: gehen, singen.
definition=$(dd if="$dir/verblist.vrb" bs=1 skip=$((96 + 32)) count=8 2>/dev/null | od -An -tx1 | tr -d ' \n')
want=$(python3 -c "import sys; sys.stdout.buffer.write('hören ab'.encode('cp437'))" | od -An -tx1 | tr -d ' \n')
[ "$definition" = "$want" ] || fail "definition stored as $definition, want $want"
pass
