#!/usr/bin/env bash
# Success paths not walked elsewhere, with ZIP and then with ARJ: viewing a
# member and FILE_ID.DIZ (its own window), each time with the user's file of
# that name back afterwards; extracting over the user's FILE_ID.DIZ;
# inserting into an archive that already holds one (replaced, not doubled);
# creating a description and inserting it at once; leaving by Exit Program.
# After every box that waits for a key the menu is exactly as a workflow
# leaves it.
source "$(dirname "${BASH_SOURCE[0]}")/menu_lib.sh"
menu_init "$@"
menu_make_archives
USERS_DIZ=$'The user\'s own description\r\n'
USERS_README=$'my own notes\r\n'
printf '%s' "$USERS_README" >"$E2E_DIR/README.TXT"

# view_member TYPE ROW: the contents list of WITH.<type>, member ROW chosen.
view_member() {
  menu_choose 1
  e2e_wait_for "Select file ....." || e2e_finish
  e2e_keys Down Enter
  e2e_wait_for "Select file to view" || e2e_finish
  [[ $2 == 2 ]] && e2e_keys Down
  e2e_keys Enter
}

run_for() {
  local type=$1 home
  home=$(menu_home_snapshot)
  printf '%s' "$USERS_DIZ" >"$E2E_DIR/FILE_ID.DIZ"

  # The contents list: members in stored order, names and sizes.
  menu_choose 1
  e2e_wait_for "Select file ....." || e2e_finish
  e2e_keys Down Enter
  e2e_wait_for "Select file to view" || e2e_finish
  e2e_expect_at 6 46 "README.TXT  "
  e2e_expect_at 6 59 "      15"
  e2e_expect_at 7 46 "FILE_ID.DIZ "
  e2e_expect_at 7 59 "      44"
  e2e_keys Escape
  menu_back

  # A member in the large window.
  view_member "$type" 1
  e2e_wait_at 8 33 "[ README.TXT ]" || e2e_finish
  e2e_expect_at 9 6 "Read me first"
  e2e_keys Escape
  menu_expect_snapshot "$type: after viewing README.TXT" "$home"
  e2e_check "$type: the user's README.TXT back" "$(menu_text_bytes "$USERS_README")" "$(menu_bytes "$E2E_DIR/README.TXT")"

  # FILE_ID.DIZ in the window shaped for a description.
  view_member "$type" 2
  e2e_wait_at 5 45 "[ FILE_ID.DIZ ]" || e2e_finish
  e2e_expect_at 6 31 "Archive description line one"
  e2e_expect_at 7 31 "and line two"
  e2e_keys Escape
  menu_expect_snapshot "$type: after viewing FILE_ID.DIZ" "$home"
  e2e_check "$type: the user's FILE_ID.DIZ back" "$(menu_text_bytes "$USERS_DIZ")" "$(menu_bytes "$E2E_DIR/FILE_ID.DIZ")"

  # Extract over the user's FILE_ID.DIZ.
  menu_choose 5
  e2e_wait_for "Select file ....." || e2e_finish
  e2e_keys Down Enter
  menu_answer "FILE_ID.DIZ Extracted from WITH.$type - Any Key For Menu."
  menu_expect_snapshot "$type: after extracting" "$home"
  e2e_check "$type: the archive's FILE_ID.DIZ here" "$(menu_text_bytes "$DIZ_TEXT")" "$(menu_bytes "$E2E_DIR/FILE_ID.DIZ")"

  # Insert into an archive that has one: the member is replaced.
  printf 'A replacement, in small letters\r\n' >"$E2E_DIR/file_id.diz"
  rm "$E2E_DIR/FILE_ID.DIZ"
  menu_choose 4
  e2e_wait_for "Select file ....." || e2e_finish
  e2e_keys Down Enter
  menu_answer "FILE_ID.DIZ inserted into WITH.$type - Any Key To Continue"
  menu_answer "FILE_ID.DIZ Inserted into WITH.$type - Any Key For Menu."
  menu_expect_snapshot "$type: after inserting" "$home"
  e2e_check "$type: one FILE_ID.DIZ in the archive" "FILE_ID.DIZ README.TXT" "$(menu_members "WITH.$type")"
  e2e_check "$type: the new text inside" "$(menu_text_bytes $'A replacement, in small letters\r\n')" \
    "$(menu_member_bytes "WITH.$type" FILE_ID.DIZ)"
  e2e_check "$type: no FILE_ID.DIZ left here" "BARE.ARJ BARE.ZIP README.TXT WITH.ARJ WITH.ZIP" "$(menu_files)"

  # Create and insert at once.
  menu_choose 2
  e2e_wait_for "Enter Line 1" || e2e_finish
  e2e_type "Made for $type"
  e2e_keys Down
  e2e_type "  with a second line"
  e2e_keys F10
  e2e_wait_for "Select file ....." || e2e_finish
  e2e_keys Enter
  e2e_wait_for "File selected : BARE.$type - Continue (Y/N)" || e2e_finish
  e2e_keys Y
  menu_answer "FILE_ID.DIZ inserted into BARE.$type - Any Key To Continue"
  menu_expect_snapshot "$type: after creating" "$home"
  e2e_check "$type: the new description in BARE.$type" "$(menu_saved_bytes "Made for $type" "  with a second line")" \
    "$(menu_member_bytes "BARE.$type" FILE_ID.DIZ)"
  e2e_check "$type: nothing left here" "BARE.ARJ BARE.ZIP README.TXT WITH.ARJ WITH.ZIP" "$(menu_files)"
}

menu_start
run_for ZIP
menu_use_arj
run_for ARJ
menu_choose 8   # Exit Program
e2e_check "exit status after Exit Program" 0 "$(e2e_wait_exit)"
e2e_finish
