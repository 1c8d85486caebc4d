#!/usr/bin/env bash
# The terminal resized on every screen: the menu, the archive picker, the
# contents list, the viewer and its search prompt, the editor, the Y/N
# question, the default-archive list, a box waiting for a key, a box that
# closes by itself and the progress box of a running archiver. Smaller than
# 80 x 24 shows the notice; back at 80 x 25 the picture is exactly what it was
# (text, colours, cursor); 80 x 24 shows all of its text; larger shows it at
# the top left.
source "$(dirname "${BASH_SOURCE[0]}")/menu_lib.sh"
menu_init "$@"
menu_make_archives
fake_archiver zip

LONG_NOTICE="BLURBY needs a terminal of at least 80 x 24 - please enlarge this window"
SHORT_NOTICE="BLURBY needs 80 x 24 - enlarge this window"
notice_alone() { [[ "$(e2e_screen)" == "$1" ]]; }
text_is() { [[ "$(e2e_screen)" == "$1" ]]; }

# resize_round WHAT: the screen now on survives shrinking and growing.
resize_round() {
  local what=$1 before text
  before=$(menu_settled_snapshot)
  text=$(e2e_screen)
  e2e_resize 70 20
  e2e_until "$what: the short notice at 70 x 20" notice_alone "$SHORT_NOTICE" || e2e_finish
  e2e_check "$what: cursor hidden under the notice" 0 "$(e2e_pane cursor_flag)"
  e2e_resize 80 25
  menu_expect_snapshot "$what: back at 80 x 25" "$before"
  e2e_resize 80 24
  e2e_until "$what: the whole picture at 80 x 24" text_is "$text" || e2e_finish
  e2e_resize 80 23
  e2e_until "$what: the notice at 80 x 23" notice_alone "$LONG_NOTICE" || e2e_finish
  # Straight from the notice to larger: the picture is painted at the top
  # left, nothing beside or below it (the captured text would be longer).
  e2e_resize 100 30
  e2e_until "$what: the picture at the top left of 100 x 30" text_is "$text" || e2e_finish
  e2e_resize 80 25
  menu_expect_snapshot "$what: 80 x 25 again" "$before"
}

menu_start
resize_round "menu"
e2e_keys Down Down
e2e_until "the highlight moved after the resizes" menu_highlighted 3

menu_choose 1
e2e_wait_for "Select file ....." || e2e_finish
e2e_keys Down
resize_round "archive picker"
e2e_keys Enter
e2e_wait_for "Select file to view" || e2e_finish
e2e_keys Down
resize_round "contents list"
e2e_keys Up Enter
e2e_wait_for "[ README.TXT ]" || e2e_finish
e2e_wait_for "Read me first" || e2e_finish
resize_round "viewer"
e2e_keys F3
e2e_wait_for "Enter Search Text:" || e2e_finish
e2e_type "first"
resize_round "search prompt"
e2e_keys Escape Escape
menu_back

menu_choose 2
e2e_wait_for "Enter Line 1" || e2e_finish
e2e_type "Typed before the resize"
e2e_keys Enter
e2e_type "line 2"
resize_round "editor"
e2e_keys F10
e2e_wait_for "Select file ....." || e2e_finish
e2e_keys Enter
e2e_wait_for "File selected : BARE.ZIP - Continue (Y/N)" || e2e_finish
resize_round "Y/N question"
e2e_keys n
menu_back

menu_choose 7
e2e_wait_for "Select Default Archive ....." || e2e_finish
resize_round "default-archive list"
e2e_keys Escape
menu_back

menu_choose 5
e2e_wait_for "Select file ....." || e2e_finish
e2e_keys Down Enter
e2e_wait_for "FILE_ID.DIZ Extracted from WITH.ZIP - Any Key For Menu." || e2e_finish
resize_round "box waiting for a key"
e2e_keys Space
menu_back
home=$(menu_home_snapshot)

# A box that closes by itself: the resize is seen when it has gone.
menu_choose 6
e2e_wait_for "Select file ....." || e2e_finish
e2e_keys Enter
e2e_wait_for "FILE_ID.DIZ Doesn't exist in this archive." || e2e_finish
e2e_resize 70 20
e2e_until "the notice once the timed box has gone" notice_alone "$SHORT_NOTICE" || e2e_finish
e2e_resize 80 25
menu_expect_snapshot "menu after a resize during a timed box" "$home"

# The progress box while an archiver runs: the program is waiting for the
# archiver; afterwards it shows the notice and then the result box whole.
# tmux sends the resize signal when it gets round to it, often just as the
# program paints anew after the archiver: three times, for a better chance
# of that moment.
for archive in WITH.ZIP BARE.ZIP WITH.ZIP; do
  [[ -e "$E2E_DIR/FILE_ID.DIZ" ]] || printf 'Inserted during a resize\r\n' >"$E2E_DIR/FILE_ID.DIZ"
  rm -f "$E2E_HOME/go-zip" "$E2E_HOME/zip.pid"
  touch "$E2E_HOME/hang-zip"
  menu_choose 4
  e2e_wait_for "Select file ....." || e2e_finish
  if [[ $archive == WITH.ZIP ]]; then e2e_keys Down Enter; else e2e_keys Enter; fi
  e2e_wait_for "Inserting FILE_ID.DIZ into $archive" || e2e_finish
  e2e_until "the archiver to start" test -s "$E2E_HOME/zip.pid" || e2e_finish
  e2e_resize 70 20
  e2e_settle 0.1
  touch "$E2E_HOME/go-zip"
  e2e_until "the notice after the archiver" notice_alone "$SHORT_NOTICE" || e2e_finish
  e2e_resize 80 25
  e2e_wait_for "FILE_ID.DIZ inserted into $archive - Any Key To Continue" || e2e_finish
  e2e_expect_at 2 57 "Selected Archive : ZIP"
  e2e_expect_at 6 4 "│ View File In Zip"
  e2e_check "nothing of the progress box left" "" "$(e2e_screen | grep -c Inserting | sed 's/^0$//')"
  menu_answer "FILE_ID.DIZ inserted into $archive - Any Key To Continue"
  menu_answer "FILE_ID.DIZ Inserted into $archive - Any Key For Menu."
  menu_expect_snapshot "menu after the insert" "$home"
done

e2e_keys Escape
e2e_check "exit status" 0 "$(e2e_wait_exit)"
e2e_finish
