# An 80x24 terminal shows the whole editor: rows 1 to 24 while PC row 25 is
# blank, rows 2 to 25 as soon as it is used (the error stop's report).  A
# terminal smaller than that takes no keys: each rings the bell, and the
# screen comes back as it was.  A second editor's error stop says who holds
# the folder.
source "$(dirname "$0")/lib.sh"
verbed=$1 source_dir=$2
export E2E_SIZE=80x24

if [ -z "${HOST_24_CASE:-}" ]; then
  for c in entry_screen error_stop second_editor; do
    HOST_24_CASE=$c bash "$0" "$verbed" "$source_dir" || exit 1
  done
  pass
fi

dir=$(make_workdir)
last_row="   A-N=Change f1=Define f2=Notes f3=Verb f4=Del ENTER=Next BS=Last Q=quit"

case $HOST_24_CASE in
  entry_screen)
    python3 "$source_dir/tests/e2e/make_dictionary.py" "$dir" "" "singen|1|0|0|to sing" "gehen|0|0|0|to go"
    before=$(md5sum <"$dir/verblist.vrb")
    start_in "$dir" "$verbed"
    wait_for_row 2 "singen                      Type:  1"
    wait_for_row 24 "$last_row"
    expect_screen_lacks "too small"
    # The field editor on row 21, its cursor where it types.
    send_keys F1
    wait_for_cursor 0,20,1
    send_text "xy"
    wait_for_cursor 2,20,1
    send_keys Enter
    wait_for_row 21 "DEFINITION: xy sing"
    screen=$(screen_text)
    # Too small: the notice, and keys that would act are dropped.
    resize 70 20
    wait_for_row 19 "Terminal 70x20 is too small: verbed needs 80x24"
    wait_for_row 20 "Keys wait for a larger terminal"
    send_text "c"
    send_keys F4 Enter q
    sleep 0.3
    resize 80 23
    wait_for_row 22 "Terminal 80x23 is too small: verbed needs 80x24"
    send_keys Escape
    sleep 0.3
    resize 80 24
    wait_gone "too small"
    wait_for_row 24 "$last_row"
    [ "$(screen_text)" = "$screen" ] || fail "the screen changed while too small"
    expect_screen_has "(C) Also a weak verb: -"
    # Keys act again.
    send_keys Escape
    wait_for_text "Save this entry? (Y/N)"
    send_text n
    expect_exit_status 0
    [ "$(md5sum <"$dir/verblist.vrb")" = "$before" ] || fail "the list changed"
    ;;
  error_stop)
    entries=()
    for i in $(seq 1 1364); do entries+=("v$i|0|0|0|"); done
    python3 "$source_dir/tests/e2e/make_dictionary.py" "$dir" "" "${entries[@]}"
    start_in "$dir" "$verbed"
    wait_for_row 2 "v1 "
    send_keys F4
    wait_for_row 2 "v2 "
    send_keys q
    # The report reaches PC row 25: the view follows it, one row up.
    wait_for_row 24 "Hit any key to return to system"
    expect_screen_has "Subscript out of range in module TORMALIX at address 2E60:0001"
    send_keys x
    expect_exit_status 255
    ;;
  second_editor)
    python3 "$source_dir/tests/e2e/make_dictionary.py" "$dir" "" "singen|1|0|0|to sing"
    # The first editor holds the folder in the background, without a terminal.
    first_in=$(mktemp -u "$dir/in.XXXXXX")
    mkfifo "$first_in"
    (cd "$dir" && exec env TERM=vt100 script -qfec "'$verbed'" /dev/null <"$first_in" >/dev/null 2>&1) &
    script_pid=$!
    exec 9>"$first_in"
    # The editor is a descendant of script: the one running the program.
    first=
    for _ in $(seq 1 100); do
      for pid in $(pgrep -P "$script_pid") $(pgrep -P "$(pgrep -P "$script_pid" | head -n 1)" 2>/dev/null); do
        [ "$(readlink "/proc/$pid/exe")" = "$(readlink -f "$verbed")" ] && first=$pid
      done
      [ -n "$first" ] && break
      sleep 0.05
    done
    [ -n "$first" ] || fail "the first editor did not start"
    sleep 0.5  # it takes the lock as it opens the files
    start_in "$dir" sh -c "exec '$verbed' 2>stderr.txt"
    wait_for_text "Permission denied in module TORMALIX at address 1C40:0061"
    wait_for_text "Hit any key to return to system"
    send_keys x
    expect_exit_status 255
    kill "$first" 2>/dev/null
    exec 9>&-
    grep -qx "Permission denied in module TORMALIX at address 1C40:0061" "$dir/stderr.txt" ||
      fail "stderr: $(cat "$dir/stderr.txt")"
    grep -qx "verbed: another editor holds this folder (process $first)" "$dir/stderr.txt" ||
      fail "stderr: $(cat "$dir/stderr.txt") (first editor $first)"
    ;;
esac
pass
