# The terminal comes back however the program ends: a normal end, a
# terminating or crash signal (SIGUSR1, SIGALRM, SIGPIPE and the like as
# well as SIGTERM; with the signal's usual status), and a stop (and the
# program takes the terminal again when continued).  Ctrl-C, Ctrl-Z, Ctrl-\
# and an outside SIGINT do not interrupt it.
source "$(dirname "$0")/lib.sh"
verbed=$1 source_dir=$2

# Runs itself once per way out.
if [ -z "${HOST_SIGNAL:-}" ]; then
  for way in quit TERM HUP QUIT SEGV ABRT USR1 USR2 ALRM PIPE VTALRM PROF TSTP INT keys; do
    HOST_SIGNAL=$way bash "$0" "$verbed" "$source_dir" || exit 1
  done
  pass
fi

dir=$(make_workdir)
python3 "$source_dir/tests/e2e/make_dictionary.py" "$dir" "" "singen|1|0|0|to sing" "gehen|0|0|0|to go"

# The shell around the program shows the terminal mode before and after.  It
# runs the program as a job, the way an interactive shell does, so that it
# can be stopped, and brings it back to the foreground after a key.
flags='stty -a | tr " ;" "\n\n" | grep -xE -- "-?(icanon|echo|isig|ixon|icrnl|opost)" | tr "\n" " "'
start_in "$dir" bash --norc --noprofile -c "set -m; ulimit -c 0; echo \"before: \$($flags)\"; \"\$1\"; s=\$?
if [ \$s = $((128 + $(kill -l TSTP))) ]; then echo \"stopped: \$($flags)\"; read -r _; fg >/dev/null; s=\$?; fi
echo \"status=\$s after: \$($flags)\"; exec sleep 600" bash "$verbed"

wait_for_program_screen() {
  wait_for_row 2 "$1"
  _e2e_poll "$E2E_TIMEOUT" in_alternate_screen || fail "not in the alternate screen: $(pane_flags)"
}

# Back on the main screen with the cursor shown and the same mode as before.
expect_restored() {
  local status=$1
  wait_for_text "status=$status after:"
  [ "$(pane_flags)" = "0,1" ] || fail "alternate screen, cursor: $(pane_flags)"
  local before after
  before=$(screen_text | sed -n 's/^before: //p')
  after=$(screen_text | sed -n "s/^status=$status after: //p")
  [ -n "$before" ] && [ "$before" = "$after" ] || fail "terminal mode before '$before' after '$after'"
  expect_screen_lacks "singen"
}

wait_for_program_screen "singen"
pid=$(child_pid)
[ -n "$pid" ] || fail "no program"

case $HOST_SIGNAL in
  quit)
    send_keys q
    expect_restored 0
    ;;
  TERM | HUP | QUIT | SEGV | ABRT | USR1 | USR2 | ALRM | PIPE | VTALRM | PROF)
    kill "-$HOST_SIGNAL" "$pid"
    expect_restored $((128 + $(kill -l "$HOST_SIGNAL")))
    ;;
  TSTP)
    kill -TSTP "$pid"
    wait_for_text "stopped: "
    [ "$(pane_flags)" = "0,1" ] || fail "stopped, but alternate screen, cursor: $(pane_flags)"
    expect_screen_lacks "singen"
    before=$(screen_text | sed -n 's/^before: //p')
    [ "$(screen_text | sed -n 's/^stopped: //p')" = "$before" ] || fail "mode while stopped"
    send_keys Enter # the shell's fg
    wait_for_program_screen "singen"
    send_keys Enter
    wait_for_row 2 "gehen"
    send_keys q
    expect_restored 0
    ;;
  INT)
    kill -INT "$pid"
    send_keys Enter
    wait_for_row 2 "gehen"
    send_keys q
    expect_restored 0
    ;;
  keys)
    # Ctrl-C, Ctrl-Z, Ctrl-\, Ctrl-S and Ctrl-Q are keys like others.
    send_keys C-c C-z 'C-\' C-s C-q Enter
    wait_for_row 2 "gehen"
    send_keys q
    expect_restored 0
    ;;
esac
pass
