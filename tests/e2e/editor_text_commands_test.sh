# F1, F2 and F3 through a real terminal: typed UTF-8 lands as code page 437.
source "$(dirname "$0")/lib.sh"
verbed=$1 source_dir=$2
dir=$(make_workdir)
python3 "$source_dir/tests/e2e/make_dictionary.py" "$dir" "0123456789" \
  "backen|5|0|0|to bake" "gehen|0|0|0|to go" "singen|1|0|0|to sing"

start_in "$dir" "$verbed"
wait_for_row 2 "backen"
send_keys F1
send_text "to make bread"
send_keys Enter
wait_for_text "DEFINITION: to make bread"
send_keys F2
send_text "Grüße, Bäcker"
send_keys Enter
wait_for_text "=Grüße, Bäcker+"
send_keys Enter
wait_for_text "Save this entry? (Y/N)"
send_keys Y
wait_for_row 2 "gehen"

send_keys F3
send_text "singen"
send_keys Enter
wait_for_row 2 "singen"
send_keys F3
send_text "fahren"
send_keys Enter
wait_for_row 2 "fahren                      Type:  4"
expect_screen_has "(C) Also a weak verb: +"
send_keys Escape
expect_exit_status 0

notes=$(od -An -tx1 "$dir/Verbnote.vrb" | tr -d ' \n')
want=$(python3 -c "import sys; sys.stdout.buffer.write('0123456789Grüße, Bäcker'.encode('cp437'))" | od -An -tx1 | tr -d ' \n')
[ "$notes" = "$want" ] || fail "notes file is $notes, want $want"
# The run saved, so the pass sorted: backen, fahren, gehen, singen.
verbs=$(for i in 0 1 2 3; do dd if="$dir/verblist.vrb" bs=96 skip=$i count=1 2>/dev/null | head -c 6; echo; done | tr -d ' ')
[ "$verbs" = "$(printf 'backen\nfahren\ngehen\nsingen')" ] || fail "order: $verbs"
pass
