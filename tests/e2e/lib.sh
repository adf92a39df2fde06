# Helpers for end-to-end tests: run a program in a private tmux server at
# 80x25 and read its screen.  Source this file from a *_test.sh script:
#
#   source "$(dirname "$0")/lib.sh"
#   verbed=$1 source_dir=$2          # ctest passes these
#   dir=$(make_workdir)              # empty folder, removed at exit
#   start_in "$dir" "$verbed"        # command and arguments
#   wait_for_text "Save this entry"  # polls the screen, fails after a timeout
#   send_keys F1 Escape q            # tmux key names (see tmux(1) KEYS)
#   expect_exit_status 0             # waits for the end, checks the status
#
# Functions (the waits fail the test with a message and the screen on timeout):
#   make_workdir                 new empty temp folder (removed at exit); prints its path
#   start_in DIR CMD [ARGS...]   start CMD in DIR in a fresh 80x25 pane; one per test
#                                (a relative CMD path is taken from the current folder).
#                                Environment: TERM=$E2E_TERM (default tmux-256color),
#                                LANG=$E2E_LANG (default C.UTF-8), LC_ALL unset,
#                                ESCDELAY=$E2E_ESCDELAY and LOCPATH=$E2E_LOCPATH only
#                                if set.  E2E_SIZE (default 80x25) is the pane's size
#   send_keys KEY...             tmux send-keys with key names: Enter F1 Left C-c M-x BSpace ...
#                                (Escape and a further key in one call arrive together and
#                                read as Alt with that key, as from a real terminal: send
#                                Escape on its own and wait for what it does)
#   send_text TEXT               the text typed literally (send-keys -l)
#   send_bytes HEX...            raw bytes as hex, e.g. send_bytes 1b 5b 5b 41 (Linux console F1)
#   paste_text TEXT              TEXT pasted as a terminal pastes it: bracketed while the
#                                program has asked for bracketed paste (paste-buffer -p)
#   make_locale DIR NAME         compile locale NAME (e.g. de_DE.ISO-8859-1) into DIR, for
#                                E2E_LOCPATH; needs the locales package, not root
#   screen_text                  the pane as text, one line per row (trailing blanks cut)
#   screen_row N                 row N (1..25) of the pane
#   screen_ansi                  the pane with colour/attribute escapes (capture-pane -e)
#   cursor_state                 "x,y,visible" of the pane's cursor, 0-based (e.g. "0,20,1")
#   wait_for_text TEXT [SECS]    wait until TEXT (fixed string) is on the screen (default 10 s)
#   wait_for_row N TEXT [SECS]   wait until row N contains TEXT
#   wait_gone TEXT [SECS]        wait until TEXT is no longer on the screen
#   wait_for_cursor STATE [SECS] wait until cursor_state prints STATE
#   wait_for_cursor_hidden [SECS] wait until the cursor is hidden (wherever it is)
#   wait_for_exit [SECS]         wait until the program has ended; sets EXIT_STATUS to its
#                                exit status (128+N when signal N ended it)
#   expect_exit_status N [SECS]  wait_for_exit, then fail unless EXIT_STATUS is N
#   program_pid                  the pid of the program in the pane
#   send_signal SIG              kill -SIG the program
#   child_pid                    the pid of the program when a wrapper shell in the pane runs it
#   pane_flags                   "alternate_on,cursor_flag" of the pane, e.g. "1,0" while the program shows
#   in_alternate_screen          true while the pane shows the alternate screen with the cursor hidden
#   resize W H                   resize the window (the program gets SIGWINCH)
#   expect_screen_has TEXT       fail unless TEXT is on the screen now
#   expect_screen_lacks TEXT     fail if TEXT is on the screen now
#   fail MESSAGE                 print MESSAGE and the screen, end the test with status 1
#   pass                         end the test with status 0
# Call the waits and expects directly, not in $(...), so that a failure ends
# the test.  Variables: E2E_TIMEOUT (default seconds for the waits, 10),
# TMUX_SOCKET (the private server's name), E2E_PANE (the program's pane).
#
# Every test gets its own tmux server (socket verbed-<pid>-<random>) with no
# user configuration; it is killed, and the work folders removed, on exit.

set -u

E2E_TIMEOUT=${E2E_TIMEOUT:-10}
TMUX_SOCKET="verbed-$$-$RANDOM"
E2E_PANE="e2e:0.0"
_e2e_tmp=$(mktemp -d "${TMPDIR:-/tmp}/verbed-e2e.XXXXXX")
_e2e_started=0
EXIT_STATUS=

_e2e_cleanup() {
  if [ "$_e2e_started" = 1 ]; then
    tmux -L "$TMUX_SOCKET" kill-server >/dev/null 2>&1 || true
  fi
  rm -rf "$_e2e_tmp"
}
trap _e2e_cleanup EXIT

_tmux() { tmux -L "$TMUX_SOCKET" "$@"; }

make_workdir() {
  mktemp -d "$_e2e_tmp/work.XXXXXX"
}

# The options go in a private config file so that they hold before the
# program starts.  The program runs under a small shell that records its exit
# status in a file: tmux can mark a pane dead before it has reaped the
# process, and then never reports the status.
start_in() {
  local dir=$1
  shift
  [ "$_e2e_started" = 0 ] || fail "start_in: one program per test"
  # A relative program path still works once the pane is in DIR.
  case $1 in
    /*) ;;
    */*) set -- "$PWD/$1" "${@:2}" ;;
  esac
  local conf="$_e2e_tmp/tmux.conf"
  printf '%s\n' \
    'set -g status off' \
    'set -g escape-time 10' \
    'set -g remain-on-exit on' \
    "set -g default-size ${E2E_SIZE:-80x25}" \
    'set -g history-limit 0' \
    'set -g default-terminal tmux-256color' >"$conf"
  local env_args=(TERM="${E2E_TERM:-tmux-256color}" LANG="${E2E_LANG:-C.UTF-8}")
  if [ -n "${E2E_ESCDELAY:-}" ]; then env_args+=(ESCDELAY="$E2E_ESCDELAY"); fi
  if [ -n "${E2E_LOCPATH:-}" ]; then env_args+=(LOCPATH="$E2E_LOCPATH"); fi
  local size=${E2E_SIZE:-80x25}
  local status_file="$_e2e_tmp/status" program cmd
  printf -v program '%q ' env -u LC_ALL -u TMUX -u ESCDELAY "${env_args[@]}" "$@"
  printf -v cmd '%s; echo $? >%q.new && mv %q.new %q' \
    "$program" "$status_file" "$status_file" "$status_file"
  _e2e_started=1
  _tmux -f "$conf" new-session -d -s e2e -x "${size%x*}" -y "${size#*x}" -c "$dir" "$cmd" ||
    fail "start_in: tmux could not start"
}

send_keys() { _tmux send-keys -t "$E2E_PANE" "$@" || fail "send_keys $*"; }
send_text() { _tmux send-keys -t "$E2E_PANE" -l -- "$1" || fail "send_text $1"; }
send_bytes() { _tmux send-keys -t "$E2E_PANE" -H "$@" || fail "send_bytes $*"; }
paste_text() {
  printf '%s' "$1" | _tmux load-buffer -b e2e-paste - || fail "paste_text: load-buffer"
  _tmux paste-buffer -p -d -b e2e-paste -t "$E2E_PANE" || fail "paste_text $1"
}
make_locale() {
  local dir=$1 name=$2
  mkdir -p "$dir" && localedef -i "${name%%.*}" -f "${name#*.}" "$dir/$name" >/dev/null 2>&1
  [ -e "$dir/$name/LC_CTYPE" ] || fail "make_locale: cannot compile $name (is the locales package installed?)"
}

screen_text() { _tmux capture-pane -p -t "$E2E_PANE"; }
screen_ansi() { _tmux capture-pane -p -e -t "$E2E_PANE"; }
screen_row() { screen_text | sed -n "${1}p"; }
cursor_state() { _tmux display-message -p -t "$E2E_PANE" '#{cursor_x},#{cursor_y},#{cursor_flag}'; }

# The pane runs a shell; the program is its only child.
program_pid() {
  local shell_pid children
  shell_pid=$(_tmux display-message -p -t "$E2E_PANE" '#{pane_pid}')
  children=$(cat "/proc/$shell_pid/task/$shell_pid/children" 2>/dev/null || pgrep -P "$shell_pid")
  set -- $children
  printf '%s\n' "${1:-}"
}

child_pid() {
  local shell_pid
  shell_pid=$(program_pid)
  set -- $(cat "/proc/$shell_pid/task/$shell_pid/children" 2>/dev/null)
  printf '%s\n' "${1:-}"
}
pane_flags() { _tmux display-message -p -t "$E2E_PANE" '#{alternate_on},#{cursor_flag}'; }
in_alternate_screen() { [ "$(pane_flags)" = "1,0" ]; }

send_signal() {
  local pid
  pid=$(program_pid)
  [ -n "$pid" ] || fail "send_signal: no program running"
  kill "-$1" "$pid" || fail "send_signal $1"
}

resize() { _tmux resize-window -t e2e:0 -x "$1" -y "$2" || fail "resize $1 $2"; }

# Polls every 50 ms until the condition holds or the time is up.
_e2e_poll() {
  local secs=$1
  shift
  local deadline=$((SECONDS + secs))
  while :; do
    if "$@"; then return 0; fi
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

_e2e_has() { screen_text | grep -qF -- "$1"; }
_e2e_lacks() { ! _e2e_has "$1"; }
_e2e_row_has() { screen_row "$1" | grep -qF -- "$2"; }
_e2e_cursor_is() { [ "$(cursor_state)" = "$1" ]; }
_e2e_cursor_hidden() { case $(cursor_state) in *,0) return 0 ;; *) return 1 ;; esac; }
_e2e_ended() { [ -s "$_e2e_tmp/status" ]; }

wait_for_text() {
  _e2e_poll "${2:-$E2E_TIMEOUT}" _e2e_has "$1" || fail "timed out waiting for text: $1"
}
wait_for_row() {
  _e2e_poll "${3:-$E2E_TIMEOUT}" _e2e_row_has "$1" "$2" || fail "timed out waiting for row $1: $2"
}
wait_gone() {
  _e2e_poll "${2:-$E2E_TIMEOUT}" _e2e_lacks "$1" || fail "timed out waiting for text to go: $1"
}
wait_for_cursor() {
  _e2e_poll "${2:-$E2E_TIMEOUT}" _e2e_cursor_is "$1" ||
    fail "timed out waiting for cursor $1 (it is $(cursor_state))"
}

wait_for_cursor_hidden() {
  _e2e_poll "${1:-$E2E_TIMEOUT}" _e2e_cursor_hidden || fail "timed out waiting for the cursor to hide"
}

wait_for_exit() {
  _e2e_poll "${1:-$E2E_TIMEOUT}" _e2e_ended || fail "timed out waiting for the program to end"
  EXIT_STATUS=$(cat "$_e2e_tmp/status")
}

expect_exit_status() {
  wait_for_exit "${2:-$E2E_TIMEOUT}"
  [ "$EXIT_STATUS" = "$1" ] || fail "exit status $EXIT_STATUS, expected $1"
}

expect_screen_has() { _e2e_has "$1" || fail "expected on screen: $1"; }
expect_screen_lacks() { _e2e_lacks "$1" || fail "not expected on screen: $1"; }

fail() {
  {
    printf 'FAIL: %s\n' "$*"
    if [ "$_e2e_started" = 1 ]; then
      printf -- '--- screen ---\n'
      screen_text 2>/dev/null || true
      printf -- '--------------\n'
    fi
  } >&2
  exit 1
}

pass() { exit 0; }
