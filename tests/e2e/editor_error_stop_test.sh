# The error stop in a real terminal: report line, key wait, status 255, and
# the report repeated on standard error once the screen is given back.
source "$(dirname "$0")/lib.sh"
verbed=$1 source_dir=$2
dir=$(make_workdir)
entries=()
for i in $(seq 1 1364); do entries+=("v$i|0|0|0|"); done
python3 "$source_dir/tests/e2e/make_dictionary.py" "$dir" "" "${entries[@]}"
before=$(md5sum < "$dir/verblist.vrb")

start_in "$dir" sh -c "exec '$verbed' 2>stderr.txt"
wait_for_row 2 "v1 "
send_keys F4
wait_for_row 2 "v2 "
send_keys q
wait_for_text "Subscript out of range in module TORMALIX at address 2E60:0001"
wait_for_text "Hit any key to return to system"
send_keys x
expect_exit_status 255
grep -qx "Subscript out of range in module TORMALIX at address 2E60:0001" "$dir/stderr.txt" \
  || fail "stderr: $(cat "$dir/stderr.txt")"
# Only the deletion's own write reached the file; the pass changed nothing.
[ "$(head -c 3 "$dir/verblist.vrb")" = "~v1" ] || fail "deletion not written"
[ ! -e "$dir/verblist.vrb.bak" ] || fail "the pass wrote a backup"
pass
