# A file size limit (ulimit -f) smaller than the new list: the exit pass's
# write fails, which the program reports as "Disk full" through the error
# stop instead of being killed halfway (SIGXFSZ); the terminal comes back,
# the list is as it was before the pass and no temporary file is left.
source "$(dirname "$0")/lib.sh"
verbed=$1 source_dir=$2
case $verbed in /*) ;; *) verbed=$PWD/$verbed ;; esac  # the pane runs in another folder
dir=$(make_workdir)
# 1363 entries: 130848 bytes, twice the limit of 64 KiB below.
mapfile -t list < <(awk 'BEGIN { for (k = 1; k <= 1363; k++) printf "verb%04d|0|0|0|definition %d\n", (k * 797) % 1363, k }')
python3 "$source_dir/tests/e2e/make_dictionary.py" "$dir" "Notes" "${list[@]}"

flags='stty -a | tr " ;" "\n\n" | grep -xE -- "-?(icanon|echo|isig|ixon|icrnl|opost)" | tr "\n" " "'
start_in "$dir" bash --norc --noprofile -c "ulimit -c 0; ulimit -f 64; echo \"before: \$($flags)\"; \"\$1\" 2>stderr.txt; s=\$?
echo \"status=\$s after: \$($flags)\"; exec sleep 600" bash "$verbed"

wait_for_row 2 "verb0797"
send_keys F4  # written at once, well inside the limit
wait_for_row 2 "verb0231"
cp "$dir/verblist.vrb" "$dir/../before.vrb"
send_keys q
wait_for_text "Disk full in module TORMALIX"
wait_for_text "Hit any key to return to system"
send_keys x
wait_for_text "after:"
status=$(screen_text | sed -n 's/^status=\([0-9]*\) after:.*/\1/p')
[ "$status" = 255 ] || fail "exit status $status, expected 255 (153 is death by SIGXFSZ)"
[ "$(pane_flags)" = "0,1" ] || fail "alternate screen, cursor after the end: $(pane_flags)"
before=$(screen_text | sed -n 's/^before: //p')
after=$(screen_text | sed -n "s/^status=$status after: //p")
[ -n "$before" ] && [ "$before" = "$after" ] || fail "terminal mode before '$before' after '$after'"
grep -q "^Disk full in module TORMALIX at address " "$dir/stderr.txt" || fail "stderr: $(cat "$dir/stderr.txt")"
cmp -s "$dir/verblist.vrb" "$dir/../before.vrb" || fail "verblist.vrb is not the list before the pass"
[ "$(head -c 9 "$dir/verblist.vrb")" = "~verb0797" ] || fail "the deletion is lost"
for left in verblist.vrb.new verblist.vrb.bak.new verblist.vrb.bak; do
  [ ! -e "$dir/$left" ] || fail "$left left behind: $(ls "$dir")"
done
pass
