#!/usr/bin/env bash
# Menu items 2 and 3 in a real terminal with the real archivers: a new
# description inserted on y and kept on n, and FILE_ID.DIZ edited inside a
# ZIP and an ARJ archive.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"
for tool in zip unzip arj; do
  command -v "$tool" >/dev/null || { echo "SKIP: $E2E_NAME: $tool is not installed"; exit 0; }
done

cd "$E2E_DIR" || exit 1
pad45() { printf '%-45s\r\n' "$@"; }  # one saved line: 45 characters and CR LF
printf 'not a description\n' > other.txt
zip -q -X FILES.ZIP other.txt
printf 'Original zip text\r\n\r\nkeep these spaces   \r\n' > FILE_ID.DIZ
zip -q -X EDIT.ZIP other.txt FILE_ID.DIZ
printf 'Original arj text\r\nsecond\r\n' > FILE_ID.DIZ
arj a -y DOCS.ARJ other.txt FILE_ID.DIZ >/dev/null
rm -f other.txt FILE_ID.DIZ

zip_member() { unzip -p "$1" FILE_ID.DIZ 2>/dev/null | od -An -c; }
arj_member() {
  rm -rf check && mkdir check && arj e -y "$1" check/ FILE_ID.DIZ >/dev/null 2>&1
  od -An -c check/FILE_ID.DIZ 2>/dev/null
  rm -rf check
}
bytes() { od -An -c; }

MENU_PROMPT="◄─┘=Select Choice     Esc=Exit Program"
menu_item() {  # N: choose main menu item N
  e2e_wait_at 18 21 "$MENU_PROMPT" || e2e_finish
  e2e_keys Home
  local i
  for ((i = 1; i < $1; i++)); do e2e_keys Down; done
  e2e_keys Enter
}

e2e_start_program -- "$E2E_BLURBY"

# --- Create New FILE_ID, answered y --------------------------------------------
menu_item 2
e2e_wait_for "Enter Line 1     F10=Save     Esc=Exit" || e2e_finish
e2e_expect_at 6 7 "123456789012345678901234567890123456789012345"
e2e_expect_at 7 4 "1 [                                             ]  ◄─┘/↓ - Next Fld"
e2e_check "cursor shown while editing" 1 "$(e2e_pane cursor_flag)"
e2e_check "cursor on line 1" "6,6" "$(e2e_pane cursor_x),$(e2e_pane cursor_y)"
e2e_type "Hello from tmux"
e2e_keys Enter
e2e_wait_for "Enter Line 2" || e2e_finish
e2e_type "  second line"
e2e_keys F10
e2e_wait_for "Select file ....." || e2e_finish
e2e_check "FILE_ID.DIZ written on F10" \
  "$({ pad45 'Hello from tmux'; pad45 '  second line'; } | bytes)" "$(bytes < FILE_ID.DIZ)"
e2e_wait_for "FILES.ZIP" || e2e_finish
e2e_keys Down Enter
e2e_wait_for "File selected : FILES.ZIP - Continue (Y/N)" || e2e_finish
e2e_keys Enter Space F1 x
sleep 0.3
e2e_check "other keys do nothing at the Y/N prompt" yes \
  "$(e2e_has_text 'File selected : FILES.ZIP - Continue (Y/N)' && echo yes || echo no)"
e2e_keys y
e2e_wait_for "FILE_ID.DIZ inserted into FILES.ZIP - Any Key To Continue" || e2e_finish
e2e_check "FILE_ID.DIZ gone after the insert" no "$([[ -e FILE_ID.DIZ ]] && echo yes || echo no)"
e2e_check "the archive holds exactly the typed lines" \
  "$({ pad45 'Hello from tmux'; pad45 '  second line'; } | bytes)" "$(zip_member FILES.ZIP)"
e2e_keys Space
e2e_wait_gone "inserted into" || e2e_finish
e2e_check "cursor hidden again" 0 "$(e2e_pane cursor_flag)"

# --- Create New FILE_ID, answered n --------------------------------------------
menu_item 2
e2e_wait_for "Enter Line 1     F10=Save     Esc=Exit" || e2e_finish
e2e_type "Kept in the directory"
e2e_keys F10
e2e_wait_for "Select file ....." || e2e_finish
e2e_keys Enter
e2e_wait_for "File selected : EDIT.ZIP - Continue (Y/N)" || e2e_finish
e2e_keys n
e2e_wait_at 18 21 "$MENU_PROMPT" || e2e_finish
e2e_check "FILE_ID.DIZ stays after n" "$(pad45 'Kept in the directory' | bytes)" "$(bytes < FILE_ID.DIZ)"
e2e_check "the archive is unchanged" "$(printf 'Original zip text\r\n\r\nkeep these spaces   \r\n' | bytes)" \
  "$(zip_member EDIT.ZIP)"
rm -f FILE_ID.DIZ

# --- Edit FILE_ID in archive: ZIP ----------------------------------------------
menu_item 3
e2e_wait_for "Select file ....." || e2e_finish
e2e_wait_for "EDIT.ZIP" || e2e_finish
e2e_keys Enter
e2e_wait_for "Enter Line 1     F10=Save     Esc=Exit" || e2e_finish
e2e_expect_at 7 6 "[Original zip text                            ]"
e2e_expect_at 8 6 "[                                             ]"
e2e_expect_at 9 6 "[keep these spaces                            ]"
e2e_keys End
e2e_type ", edited"
e2e_keys F10
e2e_wait_for "FILE_ID.DIZ inserted into EDIT.ZIP - Any Key To Continue" || e2e_finish
e2e_keys Space
e2e_wait_for "FILE_ID.DIZ Updated in EDIT.ZIP - Any Key For Menu." || e2e_finish
e2e_keys Space
e2e_wait_at 18 21 "$MENU_PROMPT" || e2e_finish
e2e_check "ZIP: edited lines back in the archive, blank line dropped" \
  "$({ pad45 'Original zip text, edited'; pad45 'keep these spaces   '; } | bytes)" "$(zip_member EDIT.ZIP)"
e2e_check "ZIP: one FILE_ID.DIZ member" 1 "$(unzip -Z1 EDIT.ZIP | grep -ci '^file_id.diz$')"
e2e_check "ZIP: no FILE_ID.DIZ left in the directory" no "$([[ -e FILE_ID.DIZ ]] && echo yes || echo no)"

# --- Edit FILE_ID in archive: ARJ ----------------------------------------------
menu_item 7
e2e_wait_for "Select Default Archive ....." || e2e_finish
e2e_keys Enter
e2e_wait_for "Selected Archive : ARJ" || e2e_finish
menu_item 3
e2e_wait_for "DOCS.ARJ" || e2e_finish
e2e_keys Enter
e2e_wait_for "Enter Line 1     F10=Save     Esc=Exit" || e2e_finish
e2e_expect_at 8 6 "[second                                       ]"
e2e_keys Down M-c
e2e_type "replaced"
e2e_wait_at 8 6 "[replaced                                     ]" || e2e_finish
e2e_keys F10   # saves from any line: only line 1 needs five characters
e2e_wait_for "FILE_ID.DIZ inserted into DOCS.ARJ - Any Key To Continue" || e2e_finish
e2e_keys Space
e2e_wait_for "FILE_ID.DIZ Updated in DOCS.ARJ - Any Key For Menu." || e2e_finish
e2e_keys Space
e2e_wait_at 18 21 "$MENU_PROMPT" || e2e_finish
e2e_check "ARJ: edited lines back in the archive" \
  "$({ pad45 'Original arj text'; pad45 'replaced'; } | bytes)" "$(arj_member DOCS.ARJ)"

e2e_keys Escape
e2e_wait_exit >/dev/null
e2e_finish
