# SIGTERM, SIGHUP and SIGQUIT end the program with the signal's usual
# status and give the terminal back whatever it is doing: waiting for a key,
# editing a field, or in the exit pass.  The data files are never left
# half-done: the verb list is either as it was before the pass or the whole
# result of it, and the notes file is untouched.
#
# The exit pass is quick, so it gets the largest list it takes and the
# signal follows the quitting key after a delay that changes from try to
# try, spread over the time an uninterrupted pass takes.
source "$(dirname "$0")/lib.sh"
verbed=$1 source_dir=$2
case $verbed in /*) ;; *) verbed=$PWD/$verbed ;; esac  # the pane runs in another folder

signals=(TERM HUP QUIT)
exit_pass_tries=20
entries=1363

same() { cmp -s "$1" "$2"; }
# Microseconds since the epoch, in NOW: no subshell, whose fork would blur
# delays of a fraction of a millisecond.
now_us() { NOW=${EPOCHREALTIME/./}; }

# --- one run per state and try: SIGNAL_STATE names it ---
if [ -n "${SIGNAL_STATE:-}" ]; then
  template=$SIGNAL_TEMPLATE results=$SIGNAL_RESULTS
  dir=$(make_workdir)
  cp "$template/verblist.vrb" "$template/Verbnote.vrb" "$dir/"

  # The shell around the program shows the terminal mode before and after
  # and stays, so that the pane can be looked at once the program is gone.
  flags='stty -a | tr " ;" "\n\n" | grep -xE -- "-?(icanon|echo|isig|ixon|icrnl|opost)" | tr "\n" " "'
  start_in "$dir" bash --norc --noprofile -c "ulimit -c 0; echo \"before: \$($flags)\"; \"\$1\"; s=\$?
echo \"status=\$s after: \$($flags)\"; exec sleep 600" bash "$verbed"

  # A key sent just before the signal may reach the shell after the program
  # is gone and be echoed in front of the status line.
  _ended() { screen_text | grep -q 'status=[0-9]* after:'; }
  # Sets STATUS; fails unless the pane is on its main screen with the cursor
  # shown and the terminal mode as before.
  expect_terminal_back() {
    _e2e_poll "$E2E_TIMEOUT" _ended || fail "the program did not end"
    STATUS=$(screen_text | sed -n 's/^.*status=\([0-9]*\) after:.*/\1/p')
    [ "$(pane_flags)" = "0,1" ] || fail "alternate screen, cursor after the end: $(pane_flags)"
    local before after
    before=$(screen_text | sed -n 's/^before: //p')
    after=$(screen_text | sed -n "s/^.*status=$STATUS after: //p")
    [ -n "$before" ] && [ "$before" = "$after" ] || fail "terminal mode before '$before' after '$after'"
  }
  expect_files_untouched() {
    same "$dir/verblist.vrb" "$template/verblist.vrb" || fail "verblist.vrb changed"
    same "$dir/Verbnote.vrb" "$template/Verbnote.vrb" || fail "Verbnote.vrb changed"
    [ ! -e "$dir/verblist.vrb.new" ] && [ ! -e "$dir/verblist.vrb.bak" ] || fail "files left: $(ls "$dir")"
  }
  signal_status() { printf '%s\n' $((128 + $(kill -l "$1"))); }

  wait_for_row 2 "verb0797"
  _e2e_poll "$E2E_TIMEOUT" in_alternate_screen || fail "not in the alternate screen: $(pane_flags)"
  pid=$(child_pid)
  [ -n "$pid" ] || fail "no program"

  case $SIGNAL_STATE in
    waiting)
      kill "-$SIGNAL" "$pid"
      expect_terminal_back
      [ "$STATUS" = "$(signal_status "$SIGNAL")" ] || fail "SIG$SIGNAL while waiting: status $STATUS"
      expect_files_untouched
      ;;
    field)
      send_keys F1
      wait_for_cursor "0,20,1"
      send_text "xyz"
      wait_for_cursor "3,20,1"
      wait_for_row 21 "xyz"
      kill "-$SIGNAL" "$pid"
      expect_terminal_back
      [ "$STATUS" = "$(signal_status "$SIGNAL")" ] || fail "SIG$SIGNAL in the field editor: status $STATUS"
      expect_files_untouched
      ;;
    reference | exit_pass)
      # F4 marks the first entry deleted and writes it at once; the next
      # entry is on the screen once that is done.
      send_keys F4
      wait_for_row 2 "verb0231"
      if [ "$SIGNAL_STATE" = reference ]; then
        cp "$dir/verblist.vrb" "$results/before"
        # A stale file from an interrupted pass is cleared by the next one.
        printf 'stale' >"$dir/verblist.vrb.new"
        send_keys q
        now_us
        start=$NOW
        # Until the program has ended (a zombie counts): how long the pass
        # and the end take, for the delays of the tries.
        deadline=$((start + 10000000))
        while now_us && [ "$NOW" -lt "$deadline" ]; do
          line=
          read -r line 2>/dev/null <"/proc/$pid/stat" || break
          line=${line##*) }
          [ "${line:0:1}" = Z ] && break
        done
        now_us
        printf '%s\n' $((NOW - start)) >"$results/pass_us"
        expect_terminal_back
        [ "$STATUS" = 0 ] || fail "an uninterrupted pass ended with status $STATUS"
        [ ! -e "$dir/verblist.vrb.new" ] || fail "the stale verblist.vrb.new is still there"
        same "$dir/verblist.vrb.bak" "$results/before" || fail "verblist.vrb.bak is not the list before the pass"
        same "$dir/Verbnote.vrb" "$template/Verbnote.vrb" || fail "Verbnote.vrb changed"
        cp "$dir/verblist.vrb" "$results/after"
        pass
      fi
      same "$dir/verblist.vrb" "$results/before" || fail "the list after F4 differs from the reference run's"
      delay=$SIGNAL_DELAY_US
      send_keys q
      now_us
      until_us=$((NOW + delay))
      while now_us && [ "$NOW" -lt "$until_us" ]; do :; done
      sent=yes
      kill "-$SIGNAL" "$pid" 2>/dev/null || sent=no
      expect_terminal_back
      if same "$dir/verblist.vrb" "$results/before"; then
        list=before
      elif same "$dir/verblist.vrb" "$results/after"; then
        list=after
      else
        cp "$dir/verblist.vrb" "$results/broken.$SIGNAL.$SIGNAL_TRY"
        fail "SIG$SIGNAL after ${delay} us: verblist.vrb is neither the list before the pass nor after it"
      fi
      same "$dir/Verbnote.vrb" "$template/Verbnote.vrb" || fail "SIG$SIGNAL after ${delay} us: Verbnote.vrb changed"
      new=no bak=no
      [ -e "$dir/verblist.vrb.new" ] && new=yes
      if [ -e "$dir/verblist.vrb.bak" ]; then
        bak=yes
        same "$dir/verblist.vrb.bak" "$results/before" || fail "SIG$SIGNAL after ${delay} us: verblist.vrb.bak is not the list before the pass"
      fi
      # The replacement is a rename, so a finished list has no new file beside it.
      [ "$list" = after ] && [ "$new" = yes ] && fail "SIG$SIGNAL after ${delay} us: verblist.vrb.new beside the finished list"
      if [ "$STATUS" = 0 ]; then
        # The program was through before the signal came: only then may the
        # status be 0, with the finished list.
        [ "$list" = after ] || fail "SIG$SIGNAL after ${delay} us: status 0 with the list as before the pass"
      else
        [ "$STATUS" = "$(signal_status "$SIGNAL")" ] || fail "SIG$SIGNAL after ${delay} us: status $STATUS"
        [ "$sent" = yes ] || fail "SIG$SIGNAL after ${delay} us: not sent, but status $STATUS"
      fi
      printf '%s %s %s %s %s %s\n' "$SIGNAL" "$delay" "$STATUS" "$list" "$new" "$bak" >>"$results/tries"
      ;;
  esac
  pass
fi

# --- the whole test: a dictionary, a reference pass, then the runs ---
template=$(make_workdir)
results=$(make_workdir)
# Verbs in a scrambled order (797 and 1363 have no common factor), so that
# the sort has work to do; the first entry has a note.
mapfile -t list < <(awk -v n="$entries" 'BEGIN {
  for (k = 1; k <= n; k++) printf "verb%04d|%d|%d|%d|definition %d\n", (k * 797) % n, k % 16384, k == 1, 5 * (k == 1), k }')
python3 "$source_dir/tests/e2e/make_dictionary.py" "$template" "Notes on the verbs" "${list[@]}"

run() { SIGNAL_TEMPLATE=$template SIGNAL_RESULTS=$results bash "$0" "$verbed" "$source_dir" || exit 1; }

SIGNAL_STATE=reference run
same "$results/before" "$results/after" && fail "the exit pass changed nothing: the test cannot tell before from after"
pass_us=$(cat "$results/pass_us")

for signal in "${signals[@]}"; do
  SIGNAL_STATE=waiting SIGNAL=$signal run
  SIGNAL_STATE=field SIGNAL=$signal run
  for ((try = 0; try < exit_pass_tries; try++)); do
    SIGNAL_STATE=exit_pass SIGNAL=$signal SIGNAL_TRY=$try SIGNAL_DELAY_US=$((try * pass_us / exit_pass_tries)) run
  done
done

# Figures: per signal, how the tries of the exit pass ended.
printf 'an uninterrupted exit pass took %s us after the key was sent\n' "$pass_us"
for signal in "${signals[@]}"; do
  awk -v s="$signal" '$1 == s {
      n++
      if ($3 == 0) late++
      else if ($4 == "after") replaced++
      else if ($5 == "yes") { writing++; if ($6 == "yes") linked++ }
      else unwritten++ }
    END { printf "SIG%s: %d tries in the exit pass; ended by the signal with the list as before: %d before the new list was begun, %d while it was written (.new left; %d of them with the backup made); with the finished list: %d; the program was through first: %d\n",
          s, n, unwritten, writing, linked, replaced, late }' "$results/tries"
  ended=$(awk -v s="$signal" '$1 == s && $3 != 0' "$results/tries" | wc -l)
  [ "$ended" -gt 0 ] || fail "SIG$signal never ended the program in the exit pass: every try came too late"
done
pass
