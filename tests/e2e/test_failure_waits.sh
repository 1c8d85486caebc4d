#!/usr/bin/env bash
# A failure stays until it is read: zip's whole complaint about an archive
# it cannot read, with its own hint, on as many lines as it needs, still up
# well past three seconds, gone at a key with the menu as it was. The boxes
# that always went by themselves still do.
source "$(dirname "${BASH_SOURCE[0]}")/menu_lib.sh"
menu_init "$@"
menu_make_archives
# zip as it answers for an archive cut short.
cat >"$E2E_HOME/bin/zip" <<'SCRIPT'
#!/bin/sh
printf '\tzip warning: missing end signature--probably not a zip file (did you\n'
printf '\tzip warning: remember to use binary mode when you transferred it?)\n'
printf '\tzip warning: (if you are trying to read a damaged archive try -F)\n\n'
printf 'zip error: Zip file structure invalid (WITH.ZIP)\n'
exit 3
SCRIPT
chmod +x "$E2E_HOME/bin/zip"
printf 'my description\r\n' >"$E2E_DIR/FILE_ID.DIZ"
ARCHIVE_SUM=$(menu_sum "$E2E_DIR/WITH.ZIP")
menu_start
HOME_SCREEN=$(menu_home_snapshot)

menu_choose 4
e2e_wait_for "Select file ....." || e2e_finish
e2e_keys Down Enter
e2e_wait_for "Any Key To Continue" || e2e_finish
e2e_expect_at 10 5 "FILE_ID.DIZ not inserted into WITH.ZIP: zip error: Zip file structure   "
e2e_expect_at 11 5 "invalid (WITH.ZIP) (if you are trying to read a damaged archive try -F)"
e2e_expect_at 12 5 "- Any Key To Continue"
e2e_settle 4
e2e_check "the box is still up after 4 seconds" yes "$(e2e_has_text 'try -F)' && echo yes || echo no)"
e2e_keys x
e2e_wait_gone "try -F" || e2e_finish
menu_expect_snapshot "a key closes it and the menu is back" "$HOME_SCREEN"
e2e_check "FILE_ID.DIZ stays" "$(menu_text_bytes $'my description\r\n')" "$(menu_bytes "$E2E_DIR/FILE_ID.DIZ")"
e2e_check "the archive unchanged" "$ARCHIVE_SUM" "$(menu_sum "$E2E_DIR/WITH.ZIP")"

# The reader's own finding goes by itself, as it always did.
menu_choose 5
e2e_wait_for "Select file ....." || e2e_finish
e2e_keys Enter
menu_timed "FILE_ID.DIZ Doesn't exist in this archive."
menu_expect_snapshot "after the timed box" "$HOME_SCREEN"
e2e_keys Escape
e2e_check "exit status" 0 "$(e2e_wait_exit)"
e2e_finish
