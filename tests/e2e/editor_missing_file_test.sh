# Without its data files the editor clears the screen and ends at once with
# status 0; once the terminal is back, one line on stderr says which file is
# missing (or why the folder could not be read) and names a command that
# makes what is missing, which must work.
source "$(dirname "$0")/lib.sh"
verbed=$1
# The commands the lines name are tried with the verbtool built beside it
# (none with -DVERBED_TOOLS=OFF: then only the lines are checked).
verbtool=$(dirname "$verbed")/verbtool
top=$(make_workdir)
chmod 755 "$_e2e_tmp" "$top"  # the unreadable folder's case runs as nobody

# Each case: a folder of its own under $top/NAME; verbed is started in the
# folder named by `cwd` with the arguments `args`.
mkdir "$top/empty" "$top/list-only" "$top/notes-only" "$top/backup" "$top/outside" "$top/outside/my words" \
  "$top/locked" "$top/folder-list"
: >"$top/list-only/verblist.vrb"
: >"$top/notes-only/Verbnote.vrb"
: >"$top/backup/Verbnote.vrb"
: >"$top/backup/verblist.vrb.bak"
mkdir "$top/folder-list/verblist.vrb"
: >"$top/folder-list/Verbnote.vrb"
: >"$top/locked/verblist.vrb"
: >"$top/locked/Verbnote.vrb"
chmod 0 "$top/locked"

# name|folder to start in|argument|expected line (<TICK> for a backquote)
cases=(
  "empty|empty||verbed: verblist.vrb and Verbnote.vrb are missing in this folder; <TICK>verbtool import FILE<TICK> makes a dictionary from a TSV, CSV or JSON file, <TICK>verbtool import /dev/null<TICK> an empty one"
  "list-only|list-only||verbed: Verbnote.vrb is missing in this folder (verblist.vrb is there); <TICK>touch Verbnote.vrb<TICK> gives the list an empty notes file, <TICK>verbtool import --force FILE<TICK> makes a new dictionary"
  "notes-only|notes-only||verbed: verblist.vrb is missing in this folder; <TICK>verbtool import --force FILE<TICK> makes a new dictionary, <TICK>verbtool import --force /dev/null<TICK> an empty one (either replaces Verbnote.vrb)"
  "backup|backup||verbed: verblist.vrb is missing in this folder; the list before the last exit pass is in verblist.vrb.bak (<TICK>cp verblist.vrb.bak verblist.vrb<TICK> brings it back), <TICK>verbtool import --force FILE<TICK> makes a new dictionary (replacing Verbnote.vrb)"
  "named|outside|my words|verbed: verblist.vrb and Verbnote.vrb are missing in the folder my words; <TICK>verbtool -C 'my words' import FILE<TICK> makes a dictionary from a TSV, CSV or JSON file, <TICK>verbtool -C 'my words' import /dev/null<TICK> an empty one"
  "locked|.|locked|verbed: the folder locked cannot be read: Permission denied"
  "folder-list|folder-list||verbed: verblist.vrb: Is a directory"
)

# One pane runs every case in turn; as root the unreadable folder's case
# drops to nobody, whom the permission bits bind.
runner="$_e2e_tmp/run.sh"
: >"$runner"
for entry in "${cases[@]}"; do
  IFS='|' read -r name cwd arg _ <<<"$entry"
  command=("$verbed")
  [ -z "$arg" ] || command+=("$arg")
  if [ "$name" = locked ] && [ "$(id -u)" = 0 ]; then
    command=(setpriv --reuid=65534 --regid=65534 --clear-groups "${command[@]}")
  fi
  printf 'cd %q && ' "$top/$cwd" >>"$runner"
  printf '%q ' "${command[@]}" >>"$runner"
  printf '2>%q; echo $? >%q\n' "$_e2e_tmp/$name.stderr" "$_e2e_tmp/$name.status" >>"$runner"
done
start_in "$top" bash "$runner"
expect_exit_status 0

tick='`'
for entry in "${cases[@]}"; do
  IFS='|' read -r name cwd arg expected <<<"$entry"
  expected=${expected//<TICK>/$tick}
  [ "$(cat "$_e2e_tmp/$name.status")" = 0 ] || fail "$name: status $(cat "$_e2e_tmp/$name.status")"
  # The line comes after the terminal is given back: the last bytes on stderr.
  [ "$(cat "$_e2e_tmp/$name.stderr")" = "$expected" ] ||
    fail "$name: stderr $(cat "$_e2e_tmp/$name.stderr")"$'\n'"wanted   $expected"
done
chmod 755 "$top/locked"
[ ! -e "$top/list-only/Verbnote.vrb" ] || fail "the notes file was created"
[ ! -e "$top/notes-only/verblist.vrb" ] || fail "the verb list was created"

if [ ! -x "$verbtool" ]; then
  echo "no verbtool beside $verbed: the commands named are not tried"
  pass
fi
# The first command a line names that needs no file of the user's gives the
# editor a dictionary to open.
for name in empty list-only notes-only backup named; do
  for entry in "${cases[@]}"; do
    IFS='|' read -r case_name cwd arg expected <<<"$entry"
    [ "$case_name" = "$name" ] && break
  done
  IFS='`' read -r -a pieces <<<"${expected//<TICK>/$tick}"
  hint=
  for ((i = 1; i < ${#pieces[@]}; i += 2)); do
    case ${pieces[i]} in *FILE*) ;; *) hint=${pieces[i]}; break ;; esac
  done
  [ -n "$hint" ] || fail "$name: no command to try in $expected"
  folder="$top/$cwd"
  [ -z "$arg" ] || folder="$folder/$arg"
  (cd "$top/$cwd" && PATH="$(dirname "$verbtool"):$PATH" && eval "$hint") || fail "$name: $hint failed"
  [ -f "$folder/verblist.vrb" ] && [ -f "$folder/Verbnote.vrb" ] || fail "$name: $hint left no data files"
  "$verbtool" -C "$folder" check >/dev/null || fail "$name: the folder after $hint fails verbtool check"
done
pass
