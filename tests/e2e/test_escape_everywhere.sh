#!/usr/bin/env bash
# Esc at every prompt, with ZIP and then with ARJ: the archive picker of menu
# items 1-6, the contents list, the viewer and its search prompt, the editor
# (new and existing description), the Y/N question and the default-archive
# list. Each puts back exactly the picture it came from (text, colours,
# cursor) and changes no file.
source "$(dirname "${BASH_SOURCE[0]}")/menu_lib.sh"
menu_init "$@"
menu_make_archives
USERS_DIZ=$'The user\'s own description\r\n'
printf '%s' "$USERS_DIZ" >"$E2E_DIR/FILE_ID.DIZ"
printf '%s' "my notes" >"$E2E_DIR/README.TXT"

sums() { (cd "$E2E_DIR" && for f in *; do printf '%s %s\n' "$f" "$(menu_sum "$f")"; done); }
expect_files_unchanged() { e2e_check "$1: files unchanged" "$FILES_BEFORE" "$(sums)"; }

# esc_in_picker ITEM EXT: Esc in the archive list of a menu item.
esc_in_picker() {
  menu_choose "$1"
  e2e_wait_for "Select file ....." || e2e_finish
  e2e_expect_at 6 61 "BARE$2"
  e2e_expect_at 7 61 "WITH$2"
  e2e_keys Escape
  menu_expect_snapshot "item $1 ($2): Esc in the archive list" "$MENU"
}

# Every workflow comes back to the menu with item 1 highlighted.
run_for() {
  local ext=$1 viewer
  MENU=$(menu_home_snapshot)
  FILES_BEFORE=$(sums)
  local i
  for i in 1 2 3 4 5 6; do
    [[ $i == 2 ]] && continue  # item 2 asks for its archive after the editor
    esc_in_picker "$i" "$ext"
  done
  expect_files_unchanged "$ext: Esc in the archive lists"

  # The contents list.
  menu_choose 1
  e2e_wait_for "WITH$ext" || e2e_finish
  e2e_keys Down Enter
  e2e_wait_for "Select file to view" || e2e_finish
  e2e_keys Escape
  menu_expect_snapshot "$ext: Esc in the contents list" "$MENU"

  # The viewer, its search prompt and "Match not found!".
  menu_choose 1
  e2e_wait_for "WITH$ext" || e2e_finish
  e2e_keys Down Enter
  e2e_wait_for "Select file to view" || e2e_finish
  e2e_keys Enter   # README.TXT, stored first
  e2e_wait_for "[ README.TXT ]" || e2e_finish
  e2e_wait_for "Read me first" || e2e_finish
  viewer=$(menu_settled_snapshot)
  e2e_keys F3
  e2e_wait_for "Enter Search Text:" || e2e_finish
  e2e_type "nowhere"
  e2e_keys Escape
  menu_expect_snapshot "$ext: Esc in the search prompt" "$viewer"
  e2e_keys F3
  e2e_wait_for "Enter Search Text:" || e2e_finish
  e2e_keys BSpace BSpace BSpace BSpace BSpace BSpace BSpace
  e2e_type "nowhere"
  e2e_keys Enter
  e2e_wait_for "Match not found!" || e2e_finish
  e2e_keys Escape
  menu_expect_snapshot "$ext: a key after \"Match not found!\"" "$viewer"
  e2e_keys Escape
  menu_expect_snapshot "$ext: Esc in the viewer" "$MENU"
  expect_files_unchanged "$ext: viewing README.TXT"

  # The editor of a new description: nothing written.
  menu_choose 2
  e2e_wait_for "Enter Line 1     F10=Save     Esc=Exit" || e2e_finish
  e2e_type "Typed and thrown away"
  e2e_keys Escape
  menu_expect_snapshot "$ext: Esc in the new description's editor" "$MENU"
  expect_files_unchanged "$ext: Esc in the editor"

  # Saved, then Esc in the archive list, then Esc at the Y/N question: the
  # saved FILE_ID.DIZ stays, no archive changes.
  menu_choose 2
  e2e_wait_for "Enter Line 1" || e2e_finish
  e2e_type "Saved but not inserted"
  e2e_keys F10
  e2e_wait_for "Select file ....." || e2e_finish
  e2e_keys Escape
  menu_expect_snapshot "$ext: Esc in item 2's archive list" "$MENU"
  e2e_check "$ext: FILE_ID.DIZ saved on F10" "$(menu_saved_bytes 'Saved but not inserted')" \
    "$(menu_bytes "$E2E_DIR/FILE_ID.DIZ")"
  printf '%s' "$USERS_DIZ" >"$E2E_DIR/FILE_ID.DIZ"
  menu_choose 2
  e2e_wait_for "Enter Line 1" || e2e_finish
  e2e_type "Asked about and kept"
  e2e_keys F10
  e2e_wait_for "Select file ....." || e2e_finish
  e2e_keys Enter
  e2e_wait_for "File selected : BARE$ext - Continue (Y/N)" || e2e_finish
  e2e_keys Escape
  menu_expect_snapshot "$ext: Esc at the Y/N question" "$MENU"
  e2e_check "$ext: FILE_ID.DIZ kept after Esc at Y/N" "$(menu_saved_bytes 'Asked about and kept')" \
    "$(menu_bytes "$E2E_DIR/FILE_ID.DIZ")"
  printf '%s' "$USERS_DIZ" >"$E2E_DIR/FILE_ID.DIZ"
  expect_files_unchanged "$ext: Esc at Y/N"

  # The editor of an archive's description: the user's own FILE_ID.DIZ is
  # never touched, the archive is as it was.
  menu_choose 3
  e2e_wait_for "WITH$ext" || e2e_finish
  e2e_keys Down Enter
  e2e_wait_for "Enter Line 1     F10=Save     Esc=Exit" || e2e_finish
  e2e_expect_at 7 6 "[$(printf '%-45s' 'Archive description line one')]"
  e2e_keys End
  e2e_type " changed"
  e2e_keys Escape
  menu_expect_snapshot "$ext: Esc in the archive description's editor" "$MENU"
  e2e_check "$ext: the user's FILE_ID.DIZ is kept" "$(menu_text_bytes "$USERS_DIZ")" "$(menu_bytes "$E2E_DIR/FILE_ID.DIZ")"
  printf '%s' "$USERS_DIZ" >"$E2E_DIR/FILE_ID.DIZ"
  expect_files_unchanged "$ext: Esc in the editor of item 3"

  # The default-archive list.
  menu_choose 7
  e2e_wait_for "Select Default Archive ....." || e2e_finish
  e2e_keys Down   # on the other choice: Esc still keeps the old one
  e2e_keys Escape
  menu_expect_snapshot "$ext: Esc in the default-archive list" "$MENU"
}

menu_start
run_for .ZIP
menu_choose 7
e2e_wait_for "Select Default Archive ....." || e2e_finish
e2e_keys Enter   # .ARJ, the first choice
e2e_wait_at 2 57 "Selected Archive : ARJ" || e2e_finish
run_for .ARJ

e2e_check "no hidden files left" "BARE.ARJ BARE.ZIP FILE_ID.DIZ README.TXT WITH.ARJ WITH.ZIP" "$(menu_files)"
e2e_keys Escape
e2e_check "exit status" 0 "$(e2e_wait_exit)"
e2e_finish
