# compact --notes killed (SIGKILL) at moments spread over its whole run: the
# next compact always ends with the notes file an uninterrupted run makes
# and the same entries in order (entries with equal verbs may change places:
# the sort is not stable, and a finished compact is compacted once more),
# no journal and no temporary file left.
source "$(dirname "$0")/lib.sh"
verbed=$1 source_dir=$2
verbtool="$(dirname "$verbed")/verbtool"
[ -x "$verbtool" ] || fail "no verbtool beside $verbed"
work=$(make_workdir)
mkdir "$work/base"
# A shuffled list of 32767 entries, some marked deleted, whose notes file
# holds text that no entry shows any more.
python3 - "$work/base" <<'PY' || fail "could not make the dictionary"
import random, struct, sys
rng = random.Random(12)
notes, records = bytearray(), bytearray()
for i in range(32767):
    verb = (b"~" if rng.random() < 0.05 else b"") + bytes(rng.choice(b"abcdefghij") for _ in range(8))
    notes += bytes(rng.choice(b"xyz ") for _ in range(rng.randint(0, 40)))  # shown by none
    text = bytes(rng.choice(b"abc\n") for _ in range(rng.randint(1, 80)))
    start = len(notes) + 1
    notes += text
    records += verb.ljust(24) + struct.pack("<hih", i & 0x3FFF, start, len(text)) + b"d".ljust(64)
notes += b" "
open(sys.argv[1] + "/verblist.vrb", "wb").write(records)
open(sys.argv[1] + "/Verbnote.vrb", "wb").write(notes)
PY

cp -r "$work/base" "$work/reference"
begin=$(date +%s%N)
"$verbtool" -C "$work/reference" compact --notes >/dev/null || fail "compact --notes failed"
took=$(( ($(date +%s%N) - begin) / 1000 ))  # microseconds
cmp -s "$work/base/Verbnote.vrb" "$work/reference/Verbnote.vrb" && fail "the notes did not shrink"

trials=24 interrupted=0
for trial in $(seq 0 $((trials - 1))); do
  dir="$work/trial$trial"
  cp -r "$work/base" "$dir"
  delay=$(( took * trial / (trials - 4) ))  # the last ones come after the end
  "$verbtool" -C "$dir" compact --notes >/dev/null 2>&1 &
  pid=$!
  sleep "$(printf '%d.%06d' $((delay / 1000000)) $((delay % 1000000)))"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  [ -e "$dir/verbtool-compact.journal" ] && interrupted=$((interrupted + 1))
  out=$("$verbtool" -C "$dir" compact --notes 2>&1) || fail "trial $trial: compact after the kill: $out"
  python3 - "$dir/verblist.vrb" "$work/reference/verblist.vrb" <<'PY' || fail "trial $trial (${delay} us): other entries"
import sys
a, b = (open(name, "rb").read() for name in sys.argv[1:])
records = lambda data: sorted(data[i:i + 96] for i in range(0, len(data), 96))
sys.exit(0 if len(a) == len(b) and records(a) == records(b) else 1)
PY
  cmp -s "$dir/Verbnote.vrb" "$work/reference/Verbnote.vrb" || fail "trial $trial (${delay} us): notes differ"
  left=$(cd "$dir" && ls -A | grep -v -x -e verblist.vrb -e Verbnote.vrb -e verblist.vrb.bak -e Verbnote.vrb.bak)
  [ -z "$left" ] || fail "trial $trial: left behind: $left"
  found=$("$verbtool" -C "$dir" check)
  case $found in *"out of order"* | *journal* | *"marked deleted"*) fail "trial $trial: check: $found" ;; esac
  rm -rf "$dir"
done
echo "compact took ${took} us; $interrupted of $trials kills left a journal to finish"

# The same, killed at the n-th call of each system call that changes the
# folder (strace's fault injection), on a small copy: every step of the
# run is hit once, so a kill between the two files' renames is certain,
# and the journal must have been there to put it right.
command -v strace >/dev/null || fail "strace is not installed (scripts/packages/test.txt)"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
small="$work/small"
mkdir "$small"
head -c $((96 * 300)) "$work/base/verblist.vrb" >"$small/verblist.vrb"
cp "$work/base/Verbnote.vrb" "$small/Verbnote.vrb"
cp -r "$small" "$work/small-reference"
"$verbtool" -C "$work/small-reference" compact --notes >/dev/null || fail "compact --notes of the small copy failed"
kills=0 journals=0
for call in openat write pwrite64 fsync rename renameat renameat2 link linkat unlink unlinkat; do
  n=1
  while :; do
    dir="$work/strace-trial"
    rm -rf "$dir"
    cp -r "$small" "$dir"
    only=
    [ "$call" = openat ] && only="-P $dir"
    status=$(strace -f -o /dev/null $only -e trace="$call" -e inject="$call:signal=KILL:when=$n" \
      "$verbtool" -C "$dir" compact --notes >/dev/null 2>&1; echo $?)
    [ "$status" = 0 ] && break
    [ "$status" = 137 ] || fail "compact --notes killed at $call #$n: status $status"
    kills=$((kills + 1))
    [ -e "$dir/verbtool-compact.journal" ] && journals=$((journals + 1))
    out=$("$verbtool" -C "$dir" compact --notes 2>&1) || fail "$call #$n: compact after the kill: $out"
    cmp -s "$dir/Verbnote.vrb" "$work/small-reference/Verbnote.vrb" || fail "$call #$n: notes differ"
    python3 - "$dir/verblist.vrb" "$work/small-reference/verblist.vrb" <<'PY' || fail "$call #$n: other entries"
import sys
a, b = (open(name, "rb").read() for name in sys.argv[1:])
records = lambda data: sorted(data[i:i + 96] for i in range(0, len(data), 96))
sys.exit(0 if len(a) == len(b) and records(a) == records(b) else 1)
PY
    n=$((n + 1))
    [ "$n" -le 200 ] || fail "$call: still killed after 200 calls"
  done
done
[ "$kills" -ge 10 ] || fail "only $kills kills: the traced calls missed the writer"
[ "$journals" -ge 1 ] || fail "no kill left a journal: the pair was never replaced under one"
echo "$kills kills at each call, $journals left a journal, each recovered"
pass
