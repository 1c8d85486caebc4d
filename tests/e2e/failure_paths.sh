# An archiver that fails, for menu items 1-6 with one archive type, sourced
# by test_failures_zip.sh and test_failures_arj.sh with TYPE=ZIP or TYPE=ARJ.
# The failing archiver is a script first on PATH that says what went wrong on
# its error output and exits with status 12, leaving half a file behind when
# it was extracting. Each time: the failure and the archiver's own words in a
# box that waits for a key, no success box, nothing lost (the user's FILE_ID.DIZ and
# README.TXT byte for byte, the archive unchanged, no set-aside file left).
source "$(dirname "${BASH_SOURCE[0]}")/menu_lib.sh"
menu_init "$@"
menu_make_archives
if [[ $TYPE == ZIP ]]; then
  ADD=zip GET=unzip REMOVE=zip
  fake_archiver zip
  fake_archiver unzip
else
  ADD=arj GET=arj REMOVE=arj
  fake_archiver arj
fi
USERS_DIZ=$'The user\'s own description\r\n'
USERS_README=$'my own notes\r\n'
A="WITH.$TYPE"

users_files() {
  printf '%s' "$USERS_DIZ" >"$E2E_DIR/FILE_ID.DIZ"
  printf '%s' "$USERS_README" >"$E2E_DIR/README.TXT"
}
fail() { rm -f "$E2E_HOME"/fail-*; touch "$E2E_HOME/fail-$1"; }
expect_nothing_lost() {
  local what=$1 diz=${2:-$(menu_text_bytes "$USERS_DIZ")}
  e2e_check "$what: FILE_ID.DIZ" "$diz" "$(menu_bytes "$E2E_DIR/FILE_ID.DIZ")"
  e2e_check "$what: README.TXT" "$(menu_text_bytes "$USERS_README")" "$(menu_bytes "$E2E_DIR/README.TXT")"
  e2e_check "$what: $A unchanged" "$ARCHIVE_SUM" "$(menu_sum "$E2E_DIR/$A")"
  e2e_check "$what: no other files" "BARE.ARJ BARE.ZIP FILE_ID.DIZ README.TXT WITH.ARJ WITH.ZIP" "$(menu_files)"
}
# pick_with: WITH.<type>, the second archive in the list.
pick_with() {
  e2e_wait_for "Select file ....." || e2e_finish
  e2e_keys Down Enter
}
# failure_box TEXT: the failure's box waits for a key; then the menu is back
# as every workflow leaves it, without a success box on the way.
failure_box() {
  menu_acknowledge "$1"
  menu_expect_snapshot "after \"$1\"" "$HOME_SCREEN"
}
# timed_box TEXT: as failure_box, for a box that closes by itself.
timed_box() {
  menu_timed "$1"
  menu_expect_snapshot "after \"$1\"" "$HOME_SCREEN"
}

ARCHIVE_SUM=$(menu_sum "$E2E_DIR/$A")
users_files
menu_start
[[ $TYPE == ARJ ]] && menu_use_arj
HOME_SCREEN=$(menu_home_snapshot)

# Item 4: the file stays, the archive is as it was.
fail "$ADD"
menu_choose 4
pick_with
failure_box "FILE_ID.DIZ not inserted into $A: $ADD: simulated failure: disk full"
expect_nothing_lost "insert"

# Item 2, answered y: the new FILE_ID.DIZ stays for another try.
menu_choose 2
e2e_wait_for "Enter Line 1" || e2e_finish
e2e_type "A description that could not go in"
e2e_keys F10
pick_with
e2e_wait_for "File selected : $A - Continue (Y/N)" || e2e_finish
e2e_keys y
failure_box "FILE_ID.DIZ not inserted into $A: $ADD: simulated failure: disk full"
expect_nothing_lost "create" "$(menu_saved_bytes 'A description that could not go in')"
users_files

# Item 5: the half-written file goes, the user's FILE_ID.DIZ comes back.
fail "$GET"
menu_choose 5
pick_with
failure_box "FILE_ID.DIZ not extracted from $A: $GET: simulated failure"
expect_nothing_lost "extract"

# Item 6.
fail "$REMOVE"
menu_choose 6
pick_with
failure_box "FILE_ID.DIZ not deleted from $A: $REMOVE: simulated failure: disk full"
expect_nothing_lost "delete"
e2e_check "delete: $A still holds FILE_ID.DIZ" "FILE_ID.DIZ README.TXT" "$(menu_members "$A")"

# Item 1: README.TXT cannot be extracted; the user's README.TXT is back.
fail "$GET"
menu_choose 1
pick_with
e2e_wait_for "Select file to view" || e2e_finish
e2e_keys Enter
menu_acknowledge "README.TXT not extracted from $A: $GET: simulated failure"
timed_box "Undetermined DOS Error - Halting Action"
expect_nothing_lost "view"

# Item 3.
if [[ $TYPE == ZIP ]]; then
  # Extracted and edited, then the insert fails: the box says why and the
  # editor comes back with the edited lines; Esc leaves. The user's
  # FILE_ID.DIZ is never touched.
  fail "$ADD"
  menu_choose 3
  pick_with
  e2e_wait_for "Enter Line 1" || e2e_finish
  e2e_keys End
  e2e_type " (edited)"
  e2e_keys F10
  menu_acknowledge "FILE_ID.DIZ not inserted into $A: $ADD: simulated failure: disk full"
  e2e_wait_for "Enter Line 1" || e2e_finish
  e2e_expect_at 7 6 "[$(printf '%-45s' 'Archive description line one (edited)')]"
  e2e_keys Escape
  menu_expect_snapshot "after Esc in the editor that came back" "$HOME_SCREEN"
  expect_nothing_lost "edit"
else
  # The extraction fails: no editor (blank lines would replace the
  # archive's description), the user's FILE_ID.DIZ as it was.
  fail "$GET"
  menu_choose 3
  pick_with
  failure_box "FILE_ID.DIZ not extracted from $A: $GET: simulated failure"
  expect_nothing_lost "edit"
fi
e2e_keys Escape
e2e_check "exit status" 0 "$(e2e_wait_exit)"

# No archiver at all on PATH: the box names the program to install.
if [[ $TYPE == ARJ ]]; then
  e2e_tmux kill-server
  users_files
  mkdir "$E2E_HOME/empty"
  MENU_PATH="$E2E_HOME/empty"
  menu_start
  menu_use_arj
  HOME_SCREEN=$(menu_home_snapshot)
  menu_choose 4
  pick_with
  failure_box "arj not found on PATH - please install arj"
  expect_nothing_lost "no arj"
  e2e_keys Escape
  e2e_check "exit status" 0 "$(e2e_wait_exit)"
fi
e2e_finish
