#!/usr/bin/env bash
# Files as Linux makes them, in an 80 x 24 terminal: the whole program shows
# there; archive names in UTF-8 and longer than 12 characters show apart in
# the picker; a text and a FILE_ID.DIZ with line feeds only read line by line
# in the viewer and the editor, and the edited description goes back with
# all of its lines.
E2E_ROWS=24
source "$(dirname "${BASH_SOURCE[0]}")/menu_lib.sh"
menu_init "$@"

(
  cd "$E2E_HOME/src" || exit 1
  printf 'alpha\nbeta\ngamma\n' >README.TXT
  printf 'First line\nSecond line\nThird line\n' >FILE_ID.DIZ
  zip -q -X "$E2E_DIR/unix.zip" README.TXT FILE_ID.DIZ &&
    zip -q -X "$E2E_DIR/backup-2024-01.zip" README.TXT &&
    zip -q -X "$E2E_DIR/backup-2024-02.zip" README.TXT &&
    zip -q -X "$E2E_DIR/café.zip" README.TXT
) || { echo "FAIL: $E2E_NAME: cannot make the test archives"; exit 1; }

menu_start
e2e_expect_at 2 57 "Selected Archive : ZIP"
e2e_check "no size notice at 80 x 24" "" "$(e2e_screen | grep -c 'BLURBY needs' | sed 's/^0$//')"

# The picker: names apart by their ends, é as its glyph, sorted by real name.
menu_choose 1
e2e_wait_for "Select file ....." || e2e_finish
e2e_expect_at 6 61 "backup~1.zip"
e2e_expect_at 7 61 "backup~2.zip"
e2e_expect_at 8 61 "café.zip    "
e2e_expect_at 9 61 "unix.zip    "

# The viewer, whose frame reaches row 23: one line per row.
e2e_keys Down Down Down Enter
e2e_wait_for "Select file to view" || e2e_finish
e2e_keys Enter
e2e_wait_at 8 33 "[ README.TXT ]" || e2e_finish
e2e_expect_at 9 6 "alpha "
e2e_expect_at 10 6 "beta "
e2e_expect_at 11 6 "gamma "
e2e_expect_at 23 5 "╚"
e2e_keys Escape
menu_back

# The editor: three lines from an LF FILE_ID.DIZ, saved back whole with CR LF.
menu_choose 3
e2e_wait_for "Select file ....." || e2e_finish
e2e_keys Down Down Down Enter
e2e_wait_at 7 7 "First line   " || e2e_finish
e2e_expect_at 8 7 "Second line   "
e2e_expect_at 9 7 "Third line   "
e2e_keys F10
menu_answer "FILE_ID.DIZ inserted into unix.zip - Any Key To Continue"
menu_answer "FILE_ID.DIZ Updated in unix.zip - Any Key For Menu."
menu_back
e2e_check "the saved description" "$(menu_saved_bytes "First line" "Second line" "Third line")" \
  "$(unzip -p "$E2E_DIR/unix.zip" FILE_ID.DIZ | od -An -c | tr -s ' \n' ' ')"

e2e_keys Escape
e2e_wait_exit >/dev/null
e2e_finish
