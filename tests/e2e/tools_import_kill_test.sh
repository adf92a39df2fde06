# verbtool import, into a new folder and with --force over a pair, killed
# (SIGKILL, through strace's fault injection) at the n-th call of each
# system call that changes the folder: the next writer always leaves the
# old pair or the new one, the old pair kept as backups beside the new one,
# and no journal or other file of verbtool's own.  And an I/O error opening
# DIR is reported as that error.
source "$(dirname "$0")/lib.sh"
verbed=$1 source_dir=$2
verbtool="$(dirname "$verbed")/verbtool"
[ -x "$verbtool" ] || fail "no verbtool beside $verbed"
command -v strace >/dev/null || fail "strace is not installed (scripts/packages/test.txt)"
strace -f -o /dev/null true || fail "strace cannot trace here"
work=$(make_workdir)
# LeakSanitizer cannot work under ptrace: a sanitizer build under strace
# runs without it.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# The old pair: the sample.  The new ones: the sample with other
# definitions (the same notes file), and a small dictionary of its own.
# All in order, so that a compact after the recovery changes nothing.
mkdir "$work/old"
"$verbtool" -C "$work/old" import "$source_dir/examples/sample.tsv" || fail "import of the sample failed"
"$verbtool" -C "$work/old" export | sed 's/\tto \([a-z]*\)$/\tto \1 (new)/' >"$work/new1.tsv"
printf '\tessen\tA\t\t\t\tisst, a\xc3\x9f\tto eat\n\tgehen\tABD\t\t\t\tging, gegangen\tto go\n' >"$work/new2.tsv"
sums() { (cd "$1" && cat verblist.vrb Verbnote.vrb 2>/dev/null | md5sum); }
old=$(sums "$work/old")

# Leaves only the data files and their backups.
check_names() {
  left=$(cd "$1" && ls -A | grep -v -x -e verblist.vrb -e Verbnote.vrb -e verblist.vrb.bak -e Verbnote.vrb.bak)
  [ -z "$left" ] || fail "$2: left behind: $left"
}

kills=0
for input in new1 new2; do
  mkdir "$work/$input"
  "$verbtool" -C "$work/$input" import "$work/$input.tsv" || fail "import of $input failed"
  new=$(sums "$work/$input")
  [ "$old" != "$new" ] || fail "$input is the old pair"
  for force in "" --force; do
    for call in openat write pwrite64 fsync rename renameat renameat2 link linkat unlink unlinkat; do
      n=1
      while :; do
        what="import $force $input, killed at $call #$n"
        dir="$work/trial"
        rm -rf "$dir"
        if [ -n "$force" ]; then cp -r "$work/old" "$dir"; else mkdir "$dir"; fi
        # Opens are counted in the data folder only (not the loader's or the
        # sanitizers' own).
        only=
        [ "$call" = openat ] && only="-P $dir"
        status=$(strace -f -o /dev/null $only -e trace="$call" -e inject="$call:signal=KILL:when=$n" \
          "$verbtool" -C "$dir" import $force "$work/$input.tsv" >/dev/null 2>&1; echo $?)
        [ "$status" = 0 ] && break  # the run got through: no n-th call
        [ "$status" = 137 ] || fail "$what: status $status"
        kills=$((kills + 1))
        if [ -n "$force" ]; then
          # The next writer: a compact (which finds the list in order).
          out=$("$verbtool" -C "$dir" compact 2>&1) || fail "$what: compact after the kill: $out"
          now=$(sums "$dir")
          [ "$now" = "$old" ] || [ "$now" = "$new" ] || fail "$what: neither pair ($out)"
          if [ "$now" = "$new" ]; then
            cmp -s "$dir/verblist.vrb.bak" "$work/old/verblist.vrb" || fail "$what: verblist.vrb.bak is not the old list"
            cmp -s "$dir/Verbnote.vrb.bak" "$work/old/Verbnote.vrb" || fail "$what: Verbnote.vrb.bak is not the old notes"
          fi
        else
          # The next writer: the same import again, which ends the first one's
          # work (or refuses a finished pair without --force).
          out=$("$verbtool" -C "$dir" import "$work/$input.tsv" 2>&1)
          case $? in
            0) ;;
            2) case $out in *"file exists"*) ;; *) fail "$what: import after the kill: $out" ;; esac ;;
            *) fail "$what: import after the kill: $out" ;;
          esac
          [ "$(sums "$dir")" = "$new" ] || fail "$what: not the new pair ($out)"
        fi
        check_names "$dir" "$what"
        n=$((n + 1))
        [ "$n" -le 200 ] || fail "$call: still killed after 200 calls"
      done
    done
  done
done
[ "$kills" -ge 40 ] || fail "only $kills kills: the traced calls missed the writer"

# The first open of DIR fails with EIO: the message names that error.
dir="$work/trial"
out=$(strace -f -o /dev/null -P "$dir" -e trace=openat -e inject=openat:error=EIO:when=1 \
  "$verbtool" -C "$dir" compact 2>&1)
status=$?
[ "$status" = 2 ] || fail "compact with DIR failing to open: status $status ($out)"
case $out in *"$dir: Input/output error"*) ;; *) fail "compact with DIR failing to open: $out" ;; esac
echo "$kills kills, each recovered"
pass
