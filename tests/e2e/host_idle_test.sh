# Waiting for a key: the program sleeps in poll(2) and uses no processor
# time, also with a lone Esc pending; ESCDELAY sets how long an Esc waits for
# the rest of a key's sequence.
source "$(dirname "$0")/lib.sh"
verbed=$1 source_dir=$2

dir=$(make_workdir)
python3 "$source_dir/tests/e2e/make_dictionary.py" "$dir" "" \
  "singen|1|0|0|to sing" "gehen|0|0|0|to go" "backen|0|0|0|to bake"

E2E_ESCDELAY=2000 start_in "$dir" "$verbed"
wait_for_row 2 "singen"
pid=$(program_pid)

# Processor time (user + system, in clock ticks) and state of the program.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
state() { awk '{print $3}' "/proc/$pid/stat"; }
expect_idle() {
  local before after
  before=$(cpu_ticks)
  sleep 1
  after=$(cpu_ticks)
  # A program that polled in a loop would have used about 100 ticks.
  [ $((after - before)) -le 2 ] || fail "$1: used $((after - before)) ticks while waiting"
  [ "$(state)" = S ] || fail "$1: state $(state)"
}
expect_idle "waiting"

# Esc with a 2 s delay, then Enter 0.3 s later: one key, Alt-Enter, which
# the entry screen ignores; a lone Esc would have ended the program.
send_bytes 1b
sleep 0.3
send_bytes 0d
send_keys Enter
wait_for_row 2 "gehen"
expect_screen_lacks "backen"

# Esc pending: still no spinning while the delay runs.
send_bytes 1b
before=$(cpu_ticks)
sleep 1
after=$(cpu_ticks)
[ $((after - before)) -le 2 ] || fail "used $((after - before)) ticks with an Esc pending"
# The delay has run out: that was Esc, which ends the program.
expect_exit_status 0
pass
