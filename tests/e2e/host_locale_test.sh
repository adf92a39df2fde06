# Typed letters in every locale: under LANG=C from a UTF-8 terminal, and
# under a Latin-1 locale from a Latin-1 terminal, "hören" typed into F3 is
# stored as its code page 437 bytes.  A character code page 437 lacks rings
# the bell.  The Latin-1 locale is compiled for the test (localedef, from
# the locales package) into a folder of its own: no root needed.
source "$(dirname "$0")/lib.sh"
verbed=$1 source_dir=$2

if [ -z "${HOST_LOCALE:-}" ]; then
  for locale in C de_DE.ISO-8859-1; do
    HOST_LOCALE=$locale bash "$0" "$verbed" "$source_dir" || exit 1
  done
  pass
fi

export E2E_SIZE=80x24
dir=$(make_workdir)
python3 "$source_dir/tests/e2e/make_dictionary.py" "$dir" "" "singen|1|0|0|to sing"
# Bytes as the terminal sends them when typed.  send-keys would re-encode
# bytes above 127 as UTF-8; an unbracketed paste-buffer passes them as they
# are.
type_bytes() {
  printf "$(printf '\\x%s' "$@")" | _tmux load-buffer -b e2e-typed - || fail "type_bytes: load-buffer"
  _tmux paste-buffer -d -b e2e-typed -t "$E2E_PANE" || fail "type_bytes $*"
}
bell_flag() { _tmux display-message -p -t e2e:0 '#{window_bell_flag}'; }
_rang() { [ "$(bell_flag)" = 1 ]; }

if [ "$HOST_LOCALE" = C ]; then
  E2E_LANG=C start_in "$dir" "$verbed"
  typed=(68 c3 b6 72 65 6e)  # UTF-8
  euro=(e2 82 ac)
else
  locales=$(make_workdir)
  make_locale "$locales" "$HOST_LOCALE"
  E2E_LOCPATH=$locales E2E_LANG=$HOST_LOCALE start_in "$dir" "$verbed"
  typed=(68 f6 72 65 6e)  # Latin-1
  euro=(a4)               # the currency sign, which code page 437 lacks
fi
wait_for_row 2 "singen"
send_keys F3
wait_for_cursor 29,12,1  # the verb field
[ "$(bell_flag)" = 0 ] || fail "a bell before the test"
type_bytes "${euro[@]}"
_e2e_poll "$E2E_TIMEOUT" _rang || fail "no bell for a character code page 437 lacks"
type_bytes "${typed[@]}"
if [ "$HOST_LOCALE" = C ]; then
  wait_for_cursor 34,12,1  # five characters on, none for the bell's
  wait_for_row 13 "horen"  # the ASCII stand-in for o umlaut
else
  # The program writes the umlaut in Latin-1, which tmux (UTF-8 only) drops.
  wait_for_row 13 "hren"
fi
send_keys Enter
wait_for_row 2 "h"
send_keys Escape
expect_exit_status 0
verbs=$(od -An -tx1 "$dir/verblist.vrb" | tr -d ' \n')
want=$(python3 -c "import sys; sys.stdout.buffer.write('hören'.encode('cp437'))" | od -An -tx1 | tr -d ' \n')
case $verbs in
  *"$want"*) ;;
  *) fail "hören not stored as $want: $verbs" ;;
esac
pass
