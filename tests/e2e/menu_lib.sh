# Helpers for the tests that walk through the main menu as a user would, on
# top of lib.sh: archives to work on, menu choices, message boxes, whole-screen
# snapshots (text, colours and cursor), and archivers that fail or hang.
#
#   source "$(dirname "${BASH_SOURCE[0]}")/menu_lib.sh"
#   menu_init "$@"                 # e2e_init, skips without zip/unzip/arj, $E2E_HOME/bin first on PATH
#   menu_make_archives             # in $E2E_DIR: WITH.ZIP/WITH.ARJ (README.TXT, FILE_ID.DIZ), BARE.ZIP/BARE.ARJ
#   menu_start                     # the program in the pane, at the main menu
#   menu_select 4                  # highlight on item 4, waits until it is there
#   before=$(menu_settled_snapshot); e2e_keys Enter ...; menu_expect_snapshot "what" "$before"
#   home=$(menu_home_snapshot)     # the menu as a workflow leaves it (item 1 highlighted)
#   fake_archiver zip              # $E2E_HOME/bin/zip: the real one unless told otherwise:
#   touch "$E2E_HOME/fail-zip"     # ... fails (message on stderr, status 12)
#   touch "$E2E_HOME/hang-zip"     # ... writes its pid to $E2E_HOME/zip.pid and waits for go-zip
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

MENU_PROMPT="◄─┘=Select Choice     Esc=Exit Program"
MENU_ITEMS=("" "View File In Zip" "Create New FILE_ID" "Edit FILE_ID in archive"
            "Insert FILE_ID into archive" "Extract FILE_ID from archive"
            "Delete FILE_ID from archive" "Set Default Archive" "Exit Program")
# The highlight bar's colours as tmux shows them for tmux-256color.
MENU_HIGHLIGHT=$'\e[97m\e[41m'
DIZ_TEXT=$'Archive description line one\r\nand line two\r\n'
README_TEXT=$'Read me first\r\n'

menu_init() {
  e2e_init "$@"
  local tool
  for tool in zip unzip arj; do
    command -v "$tool" >/dev/null || { echo "SKIP: $E2E_NAME: $tool is not installed"; exit 0; }
  done
  mkdir -p "$E2E_HOME/bin" "$E2E_HOME/src"
  MENU_PATH="$E2E_HOME/bin:$PATH"
}

# WITH.ZIP and WITH.ARJ hold README.TXT and FILE_ID.DIZ, BARE.ZIP and
# BARE.ARJ only README.TXT.
menu_make_archives() {
  (
    cd "$E2E_HOME/src" || exit 1
    printf '%s' "$README_TEXT" >README.TXT
    printf '%s' "$DIZ_TEXT" >FILE_ID.DIZ
    zip -q -X "$E2E_DIR/WITH.ZIP" README.TXT FILE_ID.DIZ &&
      zip -q -X "$E2E_DIR/BARE.ZIP" README.TXT &&
      arj a -y "$E2E_DIR/WITH.ARJ" README.TXT FILE_ID.DIZ >/dev/null &&
      arj a -y "$E2E_DIR/BARE.ARJ" README.TXT >/dev/null
  ) || { echo "FAIL: $E2E_NAME: cannot make the test archives"; exit 1; }
}

# menu_start [VAR=value ...]: the program as the pane's command, at the menu.
menu_start() {
  e2e_start_program "PATH=$MENU_PATH" "$@" -- "$E2E_BLURBY"
  e2e_wait_at 18 21 "$MENU_PROMPT" || e2e_finish
}

menu_highlighted() { e2e_has_sgr_text "$MENU_HIGHLIGHT ${MENU_ITEMS[$1]}"; }
# menu_select N: the highlight bar on item N, the menu prompt on the status line.
menu_select() {
  e2e_wait_at 18 21 "$MENU_PROMPT" || e2e_finish
  e2e_keys Home
  local i
  for ((i = 1; i < $1; i++)); do e2e_keys Down; done
  e2e_until "the highlight on \"${MENU_ITEMS[$1]}\"" menu_highlighted "$1" || e2e_finish
}
# menu_choose N: item N chosen.
menu_choose() {
  menu_select "$1"
  e2e_keys Enter
}
menu_back() { e2e_wait_at 18 21 "$MENU_PROMPT" || e2e_finish; }

# menu_answer TEXT: a box that waits for a key is up; one key closes it.
menu_answer() {
  e2e_wait_for "$1" || e2e_finish
  e2e_keys Space
  e2e_wait_gone "$1" || e2e_finish
}
# menu_acknowledge TEXT: a failure box that waits for a key is up (its
# text, then "- Any Key To Continue"); Enter closes it.
menu_acknowledge() {
  e2e_wait_for "$1" || e2e_finish
  e2e_wait_for "Any Key To Continue" || e2e_finish
  e2e_keys Enter
  e2e_wait_gone "$1" || e2e_finish
}

# menu_timed TEXT: a box that closes by itself is up, and goes.
menu_timed() {
  e2e_wait_for "$1" || e2e_finish
  e2e_wait_gone "$1" || e2e_finish
}

# The whole picture: every cell with its colours, and the cursor (where it
# is only when it is shown). Blanks at the end of a row are left out with
# their colours: tmux keeps a cleared cell apart from one written black, and
# either is black on the program's screen.
menu_snapshot() {
  e2e_screen_sgr | sed -E $'s/( |\e\\[[0-9;]*m)+$//'
  if [[ "$(e2e_pane cursor_flag)" == 1 ]]; then
    echo "cursor at $(e2e_pane cursor_x),$(e2e_pane cursor_y)"
  else
    echo "cursor hidden"
  fi
}
# The picture to compare with later, once it has stopped changing: a
# repaint (after an archiver ran, or a resize) clears the screen first and
# reaches tmux in pieces.
menu_settled_snapshot() {
  local last now
  last=$(menu_snapshot)
  while sleep 0.05; now=$(menu_snapshot); [[ "$now" != "$last" ]]; do last=$now; done
  printf '%s\n' "$now"
}
# The menu as every workflow leaves it: item 1 highlighted, the menu prompt.
menu_home_snapshot() {
  menu_select 1
  menu_settled_snapshot
}
menu_is_snapshot() { [[ "$(menu_snapshot)" == "$1" ]]; }
# menu_expect_snapshot WHAT BEFORE: polls until the screen is BEFORE again
# (output is sent when the program is about to wait, so a poll sees it).
menu_expect_snapshot() {
  E2E_CHECKS=$((E2E_CHECKS + 1))
  local deadline=$(($(e2e_now_ms) + E2E_TIMEOUT * 1000))
  while ! menu_is_snapshot "$2"; do
    if (($(e2e_now_ms) > deadline)); then
      e2e_fail "$1: the screen is not as it was"
      diff <(printf '%s\n' "$2" | cat -v) <(menu_snapshot | cat -v) | head -n 20
      return 1
    fi
    sleep 0.02
  done
}

# fake_archiver TOOL: $E2E_HOME/bin/TOOL runs the real TOOL, except that
#   $E2E_HOME/fail-TOOL makes it fail: error output, status 12, the archive
#     untouched; an extraction (unzip, arj e) of FILE_ID.DIZ or README.TXT
#     leaves half a file of that name (unzip -p writes half of it out);
#   $E2E_HOME/hang-TOOL makes it write its pid to $E2E_HOME/TOOL.pid and wait
#     for $E2E_HOME/go-TOOL (polling, with short-lived sleep children) before
#     it runs the real one, which then changes the archive.
fake_archiver() {
  local tool=$1 real
  real=$(command -v "$tool") || return 1
  cat >"$E2E_HOME/bin/$tool" <<EOF
#!/bin/sh
home='$E2E_HOME'
if [ -e "\$home/fail-$tool" ]; then
  for last; do :; done
  case "$tool \$1" in
    "unzip -p") printf 'half' ;;
    "unzip "*|"arj e") case "\$last" in FILE_ID.DIZ|README.TXT) printf 'half' >"\$last" ;; esac ;;
  esac
  echo "$tool: simulated failure: disk full" >&2
  exit 12
fi
if [ -e "\$home/hang-$tool" ]; then
  echo \$\$ >"\$home/$tool.pid.new" && mv "\$home/$tool.pid.new" "\$home/$tool.pid"
  while [ ! -e "\$home/go-$tool" ]; do sleep 0.05; done
fi
exec '$real' "\$@"
EOF
  chmod +x "$E2E_HOME/bin/$tool"
}

# The test directory's files, hidden ones included, one line.
menu_files() { (cd "$E2E_DIR" && ls -A | tr '\n' ' ' | sed 's/ $//'); }
# A file's bytes as one comparable line ("missing" when there is none).
menu_bytes() { if [[ -e "$1" ]]; then od -An -c "$1" | tr -s ' \n' ' '; else echo missing; fi; }
menu_text_bytes() { printf '%s' "$1" | od -An -c | tr -s ' \n' ' '; }
# The bytes of FILE_ID.DIZ as the editor saves these lines (45 characters and CR LF each).
menu_saved_bytes() { printf '%-45s\r\n' "$@" | od -An -c | tr -s ' \n' ' '; }
menu_sum() { if [[ -e "$1" ]]; then cksum <"$1"; else echo missing; fi; }
# The names in an archive, sorted, one line.
menu_members() {
  case $1 in
    *.ZIP) unzip -Z1 "$E2E_DIR/$1" | sort | tr '\n' ' ' | sed 's/ $//' ;;
    *.ARJ) (cd "$E2E_DIR" && arj l "$1" | awk '/^-----/{n++; next} n==1{print $1}' | sort | tr '\n' ' ' | sed 's/ $//') ;;
  esac
}
# A member's bytes as one line, as menu_bytes gives them.
menu_member_bytes() {
  local scratch="$E2E_HOME/member-check"
  rm -rf "$scratch" && mkdir "$scratch"
  case $1 in
    *.ZIP) unzip -qq -o -d "$scratch" "$E2E_DIR/$1" "$2" >/dev/null 2>&1 ;;
    *.ARJ) (cd "$scratch" && arj e -y "$E2E_DIR/$1" "$2" >/dev/null 2>&1) ;;
  esac
  menu_bytes "$scratch/$2"
  rm -rf "$scratch"
}

# Bells the program rings from now on are counted (menu_bells).
menu_watch_bells() {
  : >"$E2E_HOME/bells"
  e2e_tmux set -g monitor-bell on
  e2e_tmux set-hook -g alert-bell "run-shell 'echo bell >> $(e2e_quote "$E2E_HOME/bells")'"
}
menu_bells() { wc -l <"$E2E_HOME/bells" | tr -d ' '; }

# menu_use_arj: menu item 7, .ARJ chosen.
menu_use_arj() {
  menu_choose 7
  e2e_wait_for "Select Default Archive ....." || e2e_finish
  e2e_keys Enter  # .ARJ, the first choice
  e2e_wait_at 2 57 "Selected Archive : ARJ" || e2e_finish
  menu_back
}

# menu_timed_alone TEXT: a box that closes by itself, and no archive list
# (which would follow it) seen while it is up or after it has gone.
menu_no_picker_seen() { [[ "$(e2e_screen)" != *"Select file ....."* ]] || MENU_PICKER_SEEN=yes; }
menu_gone_without_picker() { menu_no_picker_seen; e2e_lacks_text "$1"; }
menu_timed_alone() {
  MENU_PICKER_SEEN=no
  e2e_until "\"$1\"" e2e_has_text "$1" || e2e_finish
  e2e_until "\"$1\" to go" menu_gone_without_picker "$1" || e2e_finish
  e2e_settle 0.1
  menu_no_picker_seen
  e2e_check "no archive list after \"$1\"" no "$MENU_PICKER_SEEN"
}

# menu_launched TYPE: the program started from the pane's shell and waiting at
# the main menu, TYPE (ZIP or ARJ) the default; PROGRAM is its process id.
menu_launched() {
  e2e_keys C-l
  e2e_launch
  e2e_wait_at 18 21 "$MENU_PROMPT" || e2e_finish
  [[ $1 == ARJ ]] && menu_use_arj
  PROGRAM=$(e2e_child_pid)
}

# menu_view_readme: from the main menu, README.TXT of the second archive in
# the list (WITH.ZIP or WITH.ARJ) open in the viewer.
menu_view_readme() {
  menu_choose 1
  e2e_wait_for "Select file ....." || e2e_finish
  e2e_keys Down Enter
  e2e_wait_for "Select file to view" || e2e_finish
  e2e_keys Enter
  e2e_wait_for "Read me first" || e2e_finish
}
