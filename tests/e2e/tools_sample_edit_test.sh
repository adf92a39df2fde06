# The sample dictionary edited in the real editor, then read back with
# verbtool: the export shows the edits and check finds the file in order.
source "$(dirname "$0")/lib.sh"
verbed=$1 source_dir=$2
verbtool="$(dirname "$verbed")/verbtool"
[ -x "$verbtool" ] || fail "no verbtool beside $verbed"
dir=$(make_workdir)
"$verbtool" -C "$dir" import "$source_dir/examples/sample.tsv" || fail "import of the sample failed"
notes_before=$(stat -c %s "$dir/Verbnote.vrb")
entries_before=$(( $(stat -c %s "$dir/verblist.vrb") / 96 ))

start_in "$dir" "$verbed"
wait_for_row 2 "abfahren"
# Flag C on the first entry, saved.
send_keys c
wait_for_text "(C) Also a weak verb: +"
send_keys Enter
wait_for_text "Save this entry? (Y/N)"
send_keys y
wait_for_row 2 "anfangen"

# A new verb with a definition and a new note; it is appended, and saving it
# writes the note at the end of the notes file.
send_keys F3
send_text "arbeiten"
send_keys Enter
wait_for_row 2 "arbeiten"
send_keys F1
send_text "to work"
send_keys Enter
wait_for_text "DEFINITION: to work"
send_keys F2
send_text "Weak: arbeitete, gearbeitet."
send_keys Enter
wait_for_text "=Weak: arbeitete, gearbeitet.+"
send_keys Enter
wait_for_text "Save this entry? (Y/N)"
send_keys y
wait_gone "Save this entry? (Y/N)"

# A verb with an umlaut, found by the lookup; flag N set and saved.
send_keys F3
send_text "hören"
send_keys Enter
wait_for_row 2 "hören"
send_keys n
wait_for_text "(N) Usually reflexive: +"
send_keys Enter
wait_for_text "Save this entry? (Y/N)"
send_keys y
wait_for_row 2 "kommen"

# One verb deleted.
send_keys F3
send_text "gehen"
send_keys Enter
wait_for_row 2 "gehen "
send_keys F4
wait_for_row 2 "grüßen"
send_keys Escape
expect_exit_status 0 30

check=$("$verbtool" -C "$dir" check) || fail "check after the edits: $check"
export=$("$verbtool" -C "$dir" export) || fail "export failed"
row() { printf '%s\n' "$export" | awk -F'\t' -v verb="$1" '$2 == verb'; }
fields() { row "$1" | cut -f3,5-8; }

rows=$(printf '%s\n' "$export" | grep -c '^[0-9]')
[ "$rows" = "$entries_before" ] || fail "$rows entries, expected $entries_before (one added, one deleted)"
[ -z "$(row gehen)" ] || fail "the deleted verb is still there: $(row gehen)"
[ "$(row abfahren | cut -f3)" = "ABCEK" ] || fail "abfahren: $(row abfahren)"
[ "$(row hören | cut -f3)" = "BFKMN" ] || fail "hören: $(row hören)"
tab=$'\t'
want="C${tab}$((notes_before + 1))${tab}28${tab}Weak: arbeitete, gearbeitet.${tab}to work"
[ "$(fields arbeiten)" = "$want" ] || fail "arbeiten: $(fields arbeiten), expected $want"
# The exit pass sorted the new verb in after ankommen.
order=$(printf '%s\n' "$export" | grep '^[0-9]' | cut -f2 | sed -n 3,5p | tr '\n' ' ')
[ "$order" = "ankommen arbeiten backen " ] || fail "order: $order"
# The note window the sample's first two verbs share is untouched.
[ "$(row anfangen | cut -f5-7)" = "$(row abfahren | cut -f5-7)" ] || fail "anfangen: $(row anfangen)"
pass
