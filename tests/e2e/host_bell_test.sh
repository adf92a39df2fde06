# The console bell reaches the terminal: the exit pass rings it after a run
# that saved an entry; browsing alone rings nothing.
source "$(dirname "$0")/lib.sh"
verbed=$1 source_dir=$2

dir=$(make_workdir)
python3 "$source_dir/tests/e2e/make_dictionary.py" "$dir" "" "singen|1|0|0|to sing" "gehen|0|0|0|to go"

bell_flag() { _tmux display-message -p -t e2e:0 '#{window_bell_flag}'; }

start_in "$dir" "$verbed"
wait_for_row 2 "singen"
send_keys Enter
wait_for_row 2 "gehen"
send_keys BSpace
wait_for_row 2 "singen"
[ "$(bell_flag)" = 0 ] || fail "a bell while browsing"
send_keys b
wait_for_text "(B) This is infinitive: +"
send_keys Enter
wait_for_text "Save this entry? (Y/N)"
send_keys y
wait_for_row 2 "gehen"
[ "$(bell_flag)" = 0 ] || fail "a bell before the exit pass"
send_keys q
expect_exit_status 0
_rang() { [ "$(bell_flag)" = 1 ]; }
_e2e_poll "$E2E_TIMEOUT" _rang || fail "no bell from the exit pass"
pass
