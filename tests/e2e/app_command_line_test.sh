# verbed [DIR]: --help and --version print and succeed, a usage error says
# so on standard error with status 2, and DIR names the folder worked on.
# After the exit pass a line on standard error says what it did.
source "$(dirname "$0")/lib.sh"
verbed=$1 source_dir=$2
out=$(make_workdir)

# Runs verbed with the arguments; sets status, stdout and stderr.
run() {
  "$verbed" "$@" >"$out/stdout" 2>"$out/stderr" </dev/null
  status=$?
  stdout=$(cat "$out/stdout")
  stderr=$(cat "$out/stderr")
}

run --help
[ "$status" = 0 ] || fail "--help: status $status"
[ "${stdout%%$'\n'*}" = "Usage: verbed [DIR]" ] || fail "--help: $stdout"
[ -z "$stderr" ] || fail "--help wrote to stderr: $stderr"
run --version
[ "$status" = 0 ] && [[ $stdout =~ ^verbed\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version: $status $stdout"
# Help and version win, wherever they stand.
run somewhere --help
[ "$status" = 0 ] || fail "DIR --help: status $status"

usage=$'Usage: verbed [DIR]\nTry \'verbed --help\' for more information.'
for args in "--bogus|verbed: unrecognized option '--bogus'" "-x|verbed: invalid option -- 'x'" \
  "a b|verbed: extra operand 'b'"; do
  IFS=' ' read -r -a argv <<<"${args%%|*}"
  run "${argv[@]}"
  [ "$status" = 2 ] || fail "${argv[*]}: status $status"
  [ "$stderr" = "${args#*|}"$'\n'"$usage" ] || fail "${argv[*]}: stderr $stderr"
  [ -z "$stdout" ] || fail "${argv[*]}: stdout $stdout"
done
run "$out/missing"
[ "$status" = 2 ] && [ "$stderr" = "verbed: $out/missing: No such file or directory" ] ||
  fail "missing folder: $status $stderr"

# The folder named on the command line, from somewhere else.
dir=$(make_workdir)
python3 "$source_dir/tests/e2e/make_dictionary.py" "$dir" "" "singen|1|0|0|to sing" "gehen|0|0|0|to go"
elsewhere=$(make_workdir)
start_in "$elsewhere" sh -c "exec '$verbed' -- '$dir' 2>'$out/editor-stderr'"
wait_for_row 2 "singen"
send_keys F4
wait_for_row 2 "gehen"
send_keys q
expect_exit_status 0
[ "$(cat "$out/editor-stderr")" = \
  "verbed: 1 entry sorted, 1 deleted entry cut; the previous list is in $dir/verblist.vrb.bak" ] ||
  fail "stderr after the exit pass: $(cat "$out/editor-stderr")"
[ -e "$dir/verblist.vrb.bak" ] || fail "no backup in $dir"
[ "$(stat -c %s "$dir/verblist.vrb")" = 96 ] || fail "the list was not cut to one entry"
[ -z "$(ls "$elsewhere")" ] || fail "files in the current folder: $(ls "$elsewhere")"
pass
