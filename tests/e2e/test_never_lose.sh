#!/usr/bin/env bash
# Faults that must never lose a description, with the real archivers in a
# real terminal. An encrypted member (unzip would open the terminal to ask for
# the password) fails at once with a box that says so, and nothing is left. A
# SIGKILL while the editor is open loses no draft FILE_ID.DIZ: with the local
# tools the draft is never moved; under COMSPEC it is set aside, and the next
# start puts it back over the killed run's own copy, or keeps it and says so
# when the name now holds another file.
source "$(dirname "${BASH_SOURCE[0]}")/menu_lib.sh"
menu_init "$@"
mkdir -p "$E2E_HOME/tmp"
PRIVATE="TMPDIR=$E2E_HOME/tmp"
DRAFT=$'My draft, not yet inserted\r\n'

# --- an encrypted member -------------------------------------------------------
(cd "$E2E_HOME/src" && printf 'three\r\n' >THREE.TXT && printf 'secret description\r\n' >FILE_ID.DIZ &&
  zip -q -P secret "$E2E_DIR/ENC.ZIP" THREE.TXT FILE_ID.DIZ && rm THREE.TXT FILE_ID.DIZ) ||
  { echo "FAIL: $E2E_NAME: cannot make ENC.ZIP"; exit 1; }
menu_start "$PRIVATE"
HOME_SCREEN=$(menu_home_snapshot)
for item in 5 3; do
  menu_choose "$item"
  e2e_wait_for "Select file ....." || e2e_finish
  e2e_keys Enter
  menu_acknowledge "FILE_ID.DIZ not extracted from ENC.ZIP: the member is encrypted"
  menu_expect_snapshot "item $item of an encrypted member: back at the menu" "$HOME_SCREEN"
done
# Viewing THREE.TXT: a box says it is encrypted, then the menu is back.
menu_choose 1
e2e_wait_for "Select file ....." || e2e_finish
e2e_keys Enter
e2e_wait_for "Select file to view" || e2e_finish
e2e_keys Enter
menu_acknowledge "the member is encrypted"
menu_back
menu_expect_snapshot "viewing an encrypted member: back at the menu" "$HOME_SCREEN"
e2e_check "encrypted: nothing left" "ENC.ZIP" "$(menu_files)"
e2e_check "encrypted: no private directory left" "" "$(ls -A "$E2E_HOME/tmp")"
e2e_keys Escape
e2e_check "exit status" 0 "$(e2e_wait_exit)"
e2e_tmux kill-server
rm -f "$E2E_DIR/ENC.ZIP"

# --- SIGKILL in the editor ---------------------------------------------------------
menu_make_archives
printf '%s' "$DRAFT" >"$E2E_DIR/FILE_ID.DIZ"
ARCHIVE_SUM=$(menu_sum "$E2E_DIR/WITH.ZIP")
FILES=$(menu_files)
cat >"$E2E_HOME/bin/interpreter" <<'SCRIPT'
#!/bin/sh
# Runs the DOS line with the local tools, in the current directory.
set -- $2
case $1 in
  PKUNZIP) exec unzip -qq -o "$3" "$4" ;;
  PKZIP) exec zip -q "$3" "$4" ;;
esac
exit 1
SCRIPT
chmod +x "$E2E_HOME/bin/interpreter"

# killed_in_editor [VAR=value ...]: Edit of WITH.ZIP, a line typed, SIGKILL.
killed_in_editor() {
  menu_start "$PRIVATE" "$@"
  menu_choose 3
  e2e_wait_for "Select file ....." || e2e_finish
  e2e_keys Down Enter
  e2e_wait_for "Enter Line 1" || e2e_finish
  e2e_expect_at 7 6 "[$(printf '%-45s' 'Archive description line one')]"
  e2e_keys End
  e2e_type " and a change"
  kill -KILL "$(e2e_child_pid)"
  e2e_check "killed" 137 "$(e2e_wait_exit)"
  e2e_tmux kill-server
}
# restarted: the program started again and left at once.
restarted() {
  menu_start "$PRIVATE"
  e2e_keys Escape
  e2e_check "exit status" 0 "$(e2e_wait_exit)"
  e2e_tmux kill-server
}
expect_as_before() {
  e2e_check "$1: the draft" "$(menu_text_bytes "$DRAFT")" "$(menu_bytes "$E2E_DIR/FILE_ID.DIZ")"
  e2e_check "$1: the same files" "$FILES" "$(menu_files)"
  e2e_check "$1: the archive unchanged" "$ARCHIVE_SUM" "$(menu_sum "$E2E_DIR/WITH.ZIP")"
}

# With the local tools the draft never moves.
killed_in_editor
expect_as_before "local tools, killed"
restarted
expect_as_before "local tools, started again"
e2e_check "local tools: the killed run's private directory removed" "" "$(ls -A "$E2E_HOME/tmp")"

# Under COMSPEC the draft is set aside while the archive's copy is edited.
killed_in_editor "COMSPEC=$E2E_HOME/bin/interpreter"
e2e_check "COMSPEC, killed: the archive's copy and the draft set aside" \
  "$(menu_text_bytes "$DIZ_TEXT") 1" \
  "$(menu_bytes "$E2E_DIR/FILE_ID.DIZ") $(cd "$E2E_DIR" && ls -A | grep -c '^\.blurby-')"
restarted
expect_as_before "COMSPEC, started again"

# The name taken meanwhile by another file: both kept, and a box says where.
killed_in_editor "COMSPEC=$E2E_HOME/bin/interpreter"
rm "$E2E_DIR/FILE_ID.DIZ"
printf 'written after the crash\r\n' >"$E2E_DIR/FILE_ID.DIZ"
ASIDE=$(cd "$E2E_DIR" && ls -A | grep '^\.blurby-')
e2e_start_program "PATH=$MENU_PATH" "$PRIVATE" -- "$E2E_BLURBY"
menu_answer "Kept as $ASIDE - Any Key To Continue"
menu_back
e2e_keys Escape
e2e_check "exit status" 0 "$(e2e_wait_exit)"
e2e_check "kept: the new file" "$(menu_text_bytes $'written after the crash\r\n')" "$(menu_bytes "$E2E_DIR/FILE_ID.DIZ")"
e2e_check "kept: the draft under its set-aside name" "$(menu_text_bytes "$DRAFT")" "$(menu_bytes "$E2E_DIR/$ASIDE")"
e2e_finish
