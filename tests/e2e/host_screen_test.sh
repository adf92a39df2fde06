# The screen on a real terminal: explicit colours, code page 437 glyphs for
# every data byte (escape sequences in a note show as glyphs and do nothing),
# ASCII stand-ins in a locale that is not UTF-8 (a UTF-8 locale that is not
# installed still gets glyphs), and resizing at any moment.
source "$(dirname "$0")/lib.sh"
verbed=$1 source_dir=$2

if [ -z "${HOST_SCREEN_LANG:-}" ]; then
  for lang in C.UTF-8 C xx_YY.UTF-8; do
    HOST_SCREEN_LANG=$lang bash "$0" "$verbed" "$source_dir" || exit 1
  done
  pass
fi

dir=$(make_workdir)
note=$'fährt ab \e[2J\e]0;title\e\\\x05¢ end'
length=$(python3 -c 'import sys; print(len(sys.argv[1]))' "$note")
python3 "$source_dir/tests/e2e/make_dictionary.py" "$dir" "$note" \
  "singen|1|1|$length|to sing" "gehen|0|0|0|to go"

E2E_LANG=$HOST_SCREEN_LANG start_in "$dir" "$verbed"
wait_for_row 2 "singen"
if [ "${HOST_SCREEN_LANG%.UTF-8}" != "$HOST_SCREEN_LANG" ]; then
  wait_for_text "fährt ab ←[2J←]0;title←\\♣¢ end"
  expect_screen_has "↑=Shorten note ↓=Extend note →←=shift note"
else
  wait_for_text "fahrt ab <[2J<]0;title<\\*c end"
  expect_screen_has "^=Shorten note v=Extend note ><=shift note"
fi
# Light grey on black, asked for as such rather than as the terminal's default.
screen_ansi | head -3 | grep -q $'\e\\[37m\e\\[40m' || fail "no explicit colours: $(screen_ansi | head -3 | cat -v)"

last_row="   A-N=Change f1=Define f2=Notes f3=Verb f4=Del ENTER=Next BS=Last Q=quit"
resize 60 20
wait_for_row 19 "Terminal 60x20 is too small: verbed needs 80x24"
wait_for_row 20 "Keys wait for a larger terminal"
expect_screen_has "singen                      Type:  1"
resize 100 30
wait_gone "too small"
wait_for_row 24 "$last_row"
resize 80 25
wait_for_row 24 "$last_row"
[ "$(screen_row 24)" = "$last_row" ] || fail "row 24: $(screen_row 24)"

# In the middle of editing a field.
send_keys F1
wait_for_cursor 0,20,1
send_text "xy"
wait_for_cursor 2,20,1
resize 50 10
wait_for_row 9 "Terminal 50x10 is too small"
resize 80 25
wait_gone "too small"
send_text "z"
wait_for_row 21 "xyzsing"
wait_for_cursor 3,20,1
expect_screen_has "singen                      Type:  1"
send_keys Enter
wait_for_row 21 "DEFINITION: xyzsing"
send_keys Escape
wait_for_text "Save this entry? (Y/N)"
send_text n
expect_exit_status 0
pass
