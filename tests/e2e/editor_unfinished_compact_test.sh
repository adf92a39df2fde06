# A folder that an interrupted compact left its journal in is not opened:
# the error stop, and once the terminal is back a line that says what
# finishes the job.  Nothing is changed.
source "$(dirname "$0")/lib.sh"
verbed=$1 source_dir=$2
dir=$(make_workdir)
python3 "$source_dir/tests/e2e/make_dictionary.py" "$dir" "" "singen|1|0|0|to sing"
echo "journal" > "$dir/verbtool-compact.journal"
before=$(md5sum <"$dir/verblist.vrb")
start_in "$dir" sh -c "exec '$verbed' 2>stderr.txt"
wait_for_text "Permission denied in module TORMALIX at address 1B20:0001"
wait_for_text "Hit any key to return to system"
send_keys x
expect_exit_status 255
[ "$(md5sum <"$dir/verblist.vrb")" = "$before" ] || fail "the list changed"
grep -qx 'verbed: a compact of this folder was cut short; `verbtool compact` finishes the job' "$dir/stderr.txt" ||
  fail "stderr: $(cat "$dir/stderr.txt")"
pass
