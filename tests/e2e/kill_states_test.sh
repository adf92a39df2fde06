# kill -9 at any moment of an editing run (a saved new note, a saved flag, a
# deletion with a typed note, the exit pass) leaves only known states: each
# data file is one of the states the run passes through, no entry points at
# note bytes that were never written, and the backup is the older one or
# the list as it was before the pass.  A kill that leaves the backup a
# second name of the list (or the older one as verblist.vrb.bak.old) is put
# right by the next start.  KILL_TRIALS sets the number of tries (40 by
# default; the adversarial round used 400).
source "$(dirname "$0")/lib.sh"
verbed=$1 source_dir=$2
case $verbed in /*) ;; *) verbed=$PWD/$verbed ;; esac  # the pane runs in another folder
trials=${KILL_TRIALS:-40}
keys=(F2 a l p h a Enter Enter y a Enter y F2 b e t a Enter F4 q)

same() { cmp -s "$1" "$2"; }

# --- one try: KILL_DELAY_US after the keys, kill -9; the files to $KILL_OUT ---
if [ -n "${KILL_DELAY_US:-}" ]; then
  dir=$(make_workdir)
  cp "$KILL_TEMPLATE/verblist.vrb" "$KILL_TEMPLATE/Verbnote.vrb" "$KILL_TEMPLATE/verblist.vrb.bak" "$dir/"
  start_in "$dir" bash --norc --noprofile -c "\"\$1\"; exec sleep 600" bash "$verbed"
  wait_for_row 2 "verb0797"
  pid=$(child_pid)
  [ -n "$pid" ] || fail "no program"
  send_keys "${keys[@]}"
  now=${EPOCHREALTIME/./}
  until_us=$((now + KILL_DELAY_US))
  while now=${EPOCHREALTIME/./} && [ "$now" -lt "$until_us" ]; do :; done
  kill -9 "$pid" 2>/dev/null
  while [ -e "/proc/$pid" ] && ! grep -q '^State:.*Z' "/proc/$pid/status" 2>/dev/null; do sleep 0.01; done
  cp -a "$dir" "$KILL_OUT"  # hard links stay links
  pass
fi

# --- the next start in $KILL_RESTART, quit at once (nothing saved: no pass) ---
if [ -n "${KILL_RESTART:-}" ]; then
  start_in "$KILL_RESTART" bash --norc --noprofile -c "\"\$1\"; echo ended=\$?; exec sleep 600" bash "$verbed"
  wait_for_row 2 "verb"
  send_keys q
  wait_for_text "ended=0"
  pass
fi

# --- the reference run: the states, step by step ---
template=$(make_workdir)
states=$(make_workdir)
mapfile -t list < <(awk -v n=1363 'BEGIN {
  for (k = 1; k <= n; k++) printf "verb%04d|%d|0|0|definition %d\n", (k * 797) % n, k % 16384, k }')
python3 "$source_dir/tests/e2e/make_dictionary.py" "$template" "Notes on the verbs" "${list[@]}"
printf 'an older backup' >"$template/verblist.vrb.bak"
if [ -z "${KILL_REFERENCE:-}" ]; then
  KILL_REFERENCE=$states KILL_TEMPLATE=$template bash "$0" "$verbed" "$source_dir" || exit 1
  tries=$(make_workdir)
  for ((i = 0; i < trials; i++)); do
    # Delays spread over 0 to 80 ms in a shuffled order.
    delay=$(((i * 97 % trials) * 80000 / trials))
    KILL_DELAY_US=$delay KILL_OUT=$tries/$i KILL_TEMPLATE=$template bash "$0" "$verbed" "$source_dir" || exit 1
    check() {
      python3 - "$@" <<'PY'
import hashlib, os, struct, sys
out, states, restarted = sys.argv[1:]
def digest(path): return hashlib.md5(open(path, 'rb').read()).hexdigest()
known = {digest(os.path.join(states, f)): f for f in os.listdir(states)}
verbs = known.get(digest(f'{out}/verblist.vrb'), '')
notes = known.get(digest(f'{out}/Verbnote.vrb'), '')
problems = []
if not verbs.startswith('S'): problems.append('verblist.vrb is no known state')
if not notes.startswith('N'): problems.append('Verbnote.vrb is no known state')
data = open(f'{out}/verblist.vrb', 'rb').read()
size = os.path.getsize(f'{out}/Verbnote.vrb')
for at in range(0, len(data) // 96 * 96, 96):
    start, length = struct.unpack('<ih', data[at + 26:at + 32])
    if start > 0 and length > 0 and start + length - 1 > size:
        problems.append(f'entry {at // 96 + 1} points past the notes file')
backup = known.get(digest(f'{out}/verblist.vrb.bak'), '') if os.path.exists(f'{out}/verblist.vrb.bak') else ''
if backup not in ('B0', 'S3') or (verbs == 'S4' and backup != 'S3'):
    problems.append('verblist.vrb.bak is neither the older backup nor the list before the pass')
if verbs == 'S4' and os.path.exists(f'{out}/verblist.vrb.new'):
    problems.append('verblist.vrb.new beside the finished list')
second_name = (os.path.exists(f'{out}/verblist.vrb.bak.old') or
               os.path.samefile(f'{out}/verblist.vrb', f'{out}/verblist.vrb.bak'))
if restarted == 'yes' and second_name:
    problems.append('the next start left the backup a second name of the list')
print('; '.join(problems) if problems else f'{verbs} {notes}' + (' (second name)' if second_name else ''))
PY
    }
    outcome=$(check "$tries/$i" "$states" no)
    case $outcome in
      *"(second name)")
        KILL_RESTART=$tries/$i bash "$0" "$verbed" "$source_dir" || exit 1
        outcome=$(check "$tries/$i" "$states" yes)
        outcome="$outcome, put right by the next start" ;;
    esac
    case $outcome in
      S*) printf '%s\n' "$outcome" >>"$tries/outcomes" ;;
      *) fail "kill -9 after $delay us: $outcome" ;;
    esac
    rm -rf "${tries:?}/$i"
  done
  printf 'kill -9 tries ending in each state (list, notes):\n'
  sort "$tries/outcomes" | uniq -c
  pass
fi

# The reference run (KILL_REFERENCE names the folder for the states).
st=$KILL_REFERENCE
dir=$(make_workdir)
cp "$template/verblist.vrb" "$template/Verbnote.vrb" "$template/verblist.vrb.bak" "$dir/"
cp "$dir/verblist.vrb.bak" "$st/B0"
cp "$dir/verblist.vrb" "$st/S0"
cp "$dir/Verbnote.vrb" "$st/N0"
start_in "$dir" bash --norc --noprofile -c "\"\$1\"; echo ended=\$?; exec sleep 600" bash "$verbed"
wait_for_row 2 "verb0797"
send_keys "${keys[@]:0:9}"     # a new note on entry 1, saved
wait_for_row 2 "verb0231"
cp "$dir/verblist.vrb" "$st/S1"
cp "$dir/Verbnote.vrb" "$st/N1"
send_keys "${keys[@]:9:3}"     # flag A on entry 2, saved
wait_for_row 2 "verb1028"
cp "$dir/verblist.vrb" "$st/S2"
send_keys "${keys[@]:12:7}"    # a new note on entry 3, then F4
wait_for_row 2 "verb0462"
cp "$dir/verblist.vrb" "$st/S3"
cp "$dir/Verbnote.vrb" "$st/N3"
send_keys "${keys[@]:19}"      # quit: the exit pass
wait_for_text "ended=0"
cp "$dir/verblist.vrb" "$st/S4"
same "$dir/verblist.vrb.bak" "$st/S3" || fail "the backup is not the list before the pass"
same "$dir/Verbnote.vrb" "$st/N3" || fail "the pass changed the notes"
for s in S0 S1 S2 S3; do same "$st/$s" "$st/S4" && fail "state $s is the final one: the test cannot tell them apart"; done
pass
