# Keys as each kind of terminal sends them, decoded by the program running
# with that TERM: the field editor's cursor shows where they took it.  Also
# checks the screen drawn through each terminal description, a typed umlaut,
# a lone Esc and the exit status.
source "$(dirname "$0")/lib.sh"
verbed=$1 source_dir=$2

# Runs itself once per terminal type.
if [ -z "${HOST_KEYS_TERM:-}" ]; then
  for term in tmux-256color xterm-256color screen-256color linux rxvt-unicode; do
    HOST_KEYS_TERM=$term bash "$0" "$verbed" "$source_dir" || exit 1
  done
  pass
fi

# The bytes of F1, Home, End, Right, Left and Delete.
case $HOST_KEYS_TERM in
  xterm-256color) keys=("1b 4f 50" "1b 5b 48" "1b 5b 46" "1b 5b 43" "1b 5b 44" "1b 5b 33 7e") ;;
  tmux-256color | screen-256color)
    keys=("1b 4f 50" "1b 5b 31 7e" "1b 5b 34 7e" "1b 4f 43" "1b 4f 44" "1b 5b 33 7e") ;;
  linux) keys=("1b 5b 5b 41" "1b 5b 31 7e" "1b 5b 34 7e" "1b 5b 43" "1b 5b 44" "1b 5b 33 7e") ;;
  rxvt-unicode) keys=("1b 5b 31 31 7e" "1b 5b 37 7e" "1b 5b 38 7e" "1b 5b 43" "1b 5b 44" "1b 5b 33 7e") ;;
esac
f1=${keys[0]} home=${keys[1]} end=${keys[2]} right=${keys[3]} left=${keys[4]} delete=${keys[5]}

dir=$(make_workdir)
python3 "$source_dir/tests/e2e/make_dictionary.py" "$dir" "stark: ie, a, ie" \
  "singen|1|1|5|to sing" "gehen|0|0|0|to go"
before=$(md5sum <"$dir/verblist.vrb")

E2E_TERM=$HOST_KEYS_TERM start_in "$dir" "$verbed"
wait_for_row 2 "singen"
wait_for_row 21 "DEFINITION: to sing"
expect_screen_has "(A) Strong verb: +"
expect_screen_has "↑=Shorten note ↓=Extend note →←=shift note"

# shellcheck disable=SC2086 # the byte lists are split on purpose
{
  send_bytes $f1
  wait_for_cursor 0,20,1
  send_bytes $end
  wait_for_cursor 7,20,1
  send_bytes $home
  wait_for_cursor 0,20,1
  send_bytes $right
  wait_for_cursor 1,20,1
  send_bytes $right
  send_bytes $left
  wait_for_cursor 1,20,1
  send_bytes $delete
  wait_for_row 21 "t sing"
}
send_text "ä"
wait_for_row 21 "täsing"
send_bytes 0d
wait_for_row 21 "DEFINITION: täsing"
wait_for_cursor_hidden

# A lone Esc (after the escape delay) leaves; the changed entry is asked about.
send_bytes 1b
wait_for_text "Save this entry? (Y/N)"
send_text n
expect_exit_status 0
[ "$(md5sum <"$dir/verblist.vrb")" = "$before" ] || fail "$HOST_KEYS_TERM: the entry was saved"
pass
