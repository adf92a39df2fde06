# verbtool and an open editor: the writing commands (import --force,
# compact) are refused with their own message and change no byte; the
# reading ones work; a second editor is still refused after them.
source "$(dirname "$0")/lib.sh"
verbed=$1 source_dir=$2
verbtool="$(dirname "$verbed")/verbtool"
[ -x "$verbtool" ] || fail "no verbtool beside $verbed"
dir=$(make_workdir)
"$verbtool" -C "$dir" import "$source_dir/examples/sample.tsv" || fail "import of the sample failed"
"$verbtool" -C "$dir" export >"$dir/../export.tsv" || fail "export failed"
sums() { (cd "$dir" && ls -A && md5sum verblist.vrb Verbnote.vrb); }
before=$(sums)

start_in "$dir" "$verbed"
wait_for_row 2 "abfahren"
editor_pid=$(program_pid)

for command in "import --force $dir/../export.tsv" "compact" "compact --notes"; do
  out=$("$verbtool" -C "$dir" $command 2>&1)
  status=$?
  [ "$status" = 2 ] || fail "$command while the editor is open: status $status ($out)"
  case $out in
    *"in use by another program (process $editor_pid)"*) ;;
    *) fail "$command: message does not name the editor's process $editor_pid: $out" ;;
  esac
  [ "$(sums)" = "$before" ] || fail "$command changed the folder"
done
for command in export check stats "find --verb ^ab"; do
  "$verbtool" -C "$dir" $command >/dev/null || fail "$command while the editor is open: status $?"
done

# A second editor in the same folder is refused (the error stop), and the
# first one works on undisturbed.
status_file="$dir/../second.status"
_tmux new-session -d -s second -x 80 -y 25 -c "$dir" \
  "env TERM=tmux-256color LANG=C.UTF-8 $(printf %q "$verbed"); echo \$? >$(printf %q "$status_file")"
E2E_PANE="second:0.0"
wait_for_text "Permission denied"
send_keys Enter
for _ in $(seq 50); do [ -s "$status_file" ] && break; sleep 0.1; done
[ "$(cat "$status_file" 2>/dev/null)" = 255 ] || fail "second editor: status $(cat "$status_file" 2>/dev/null)"
E2E_PANE="e2e:0.0"
[ "$(sums)" = "$before" ] || fail "the second editor changed the folder"

send_keys Escape
expect_exit_status 0 30
# With the editor gone the lock is free again.
"$verbtool" -C "$dir" compact >/dev/null || fail "compact after the editor ended: status $?"
pass
