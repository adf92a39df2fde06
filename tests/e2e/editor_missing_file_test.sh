# Without its notes file the editor clears the screen and ends at once.
source "$(dirname "$0")/lib.sh"
verbed=$1
dir=$(make_workdir)
: > "$dir/verblist.vrb"
start_in "$dir" "$verbed"
expect_exit_status 0
[ ! -e "$dir/Verbnote.vrb" ] || fail "the notes file was created"
pass
