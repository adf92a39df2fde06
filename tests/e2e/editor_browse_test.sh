# Browsing, flag toggles, the save prompt and the exit pass in a real terminal.
source "$(dirname "$0")/lib.sh"
verbed=$1 source_dir=$2
dir=$(make_workdir)
python3 "$source_dir/tests/e2e/make_dictionary.py" "$dir" "stark: ie, a, ie" \
  "singen|1|1|5|to sing" "gehen|0|0|0|to go" "backen|5|8|6|to bake"

start_in "$dir" "$verbed"
wait_for_row 2 "singen                      Type:  1      Notes start:  1  length:  5"
expect_screen_has "(A) Strong verb: +"
expect_screen_has "=stark+"
expect_screen_has "DEFINITION: to sing"
expect_screen_has "A-N=Change f1=Define f2=Notes f3=Verb f4=Del ENTER=Next BS=Last Q=quit"
expect_screen_has "↑=Shorten note ↓=Extend note →←=shift note"

send_keys Enter
wait_for_row 2 "gehen"
expect_screen_lacks "Shorten note"
send_keys b
wait_for_text "(B) This is infinitive: +"
send_keys Enter
wait_for_text "Save this entry? (Y/N)"
send_keys y
wait_for_row 2 "backen"
send_keys BSpace
wait_for_row 2 "gehen"
expect_screen_has "(B) This is infinitive: +"
send_keys F4
wait_for_row 2 "backen"
send_keys q
expect_exit_status 0

# gehen was deleted; the rest sorted, the deleted entry cut off.
size=$(stat -c %s "$dir/verblist.vrb")
[ "$size" = 192 ] || fail "verblist.vrb has $size bytes, want 192"
first=$(head -c 6 "$dir/verblist.vrb")
[ "$first" = backen ] || fail "first entry is '$first', want backen"
[ -f "$dir/verblist.vrb.bak" ] || fail "no backup kept"
pass
