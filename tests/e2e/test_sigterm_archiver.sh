#!/usr/bin/env bash
# SIGTERM (and SIGHUP) while an archiver runs, with ZIP and with ARJ: the
# terminal is given back (normal screen, cursor shown, the shell's modes), the
# archiver does not go on running on its own, and no file is changed behind
# the user's back: FILE_ID.DIZ and README.TXT byte for byte as they were, the
# archive unchanged, no set-aside file left. Also SIGTERM while the viewer
# shows a member in place of the user's file of that name.
source "$(dirname "${BASH_SOURCE[0]}")/menu_lib.sh"
menu_init "$@"
menu_make_archives
fake_archiver zip
fake_archiver unzip
fake_archiver arj
USERS_DIZ=$'The user\'s own description\r\n'
USERS_README=$'my own notes\r\n'
printf '%s' "$USERS_DIZ" >"$E2E_DIR/FILE_ID.DIZ"
printf '%s' "$USERS_README" >"$E2E_DIR/README.TXT"
mkdir "$E2E_HOME/pristine" && cp -p "$E2E_DIR"/* "$E2E_HOME/pristine/"
# After a failed check the next case starts from the same files.
reset_files() { rm -rf "${E2E_DIR:?}"/* "$E2E_DIR"/.[!.]* && cp -p "$E2E_HOME/pristine"/* "$E2E_DIR/"; }
FILES=$(menu_files)
sums() { (cd "$E2E_DIR" && for f in *; do printf '%s %s\n' "$f" "$(menu_sum "$f")"; done); }
SUMS=$(sums)

gone() { ! kill -0 "$1" 2>/dev/null; }
# killed WHAT SIGNAL: the program ended by SIGNAL; the terminal and the files
# are as they were before it started.
killed() {
  local what=$1 signal=$2 status
  status=$((128 + $(kill -l "$signal")))
  kill -s "$signal" "$PROGRAM"
  e2e_wait_for_shell || e2e_finish
  e2e_wait_for "status $status" || e2e_finish
  e2e_check "$what: terminal modes" "modes kept, status $status" \
    "$(e2e_screen | grep -o 'modes [a-z]*, status [0-9]*' | tail -n 1)"
  e2e_check "$what: cursor visible" 1 "$(e2e_pane cursor_flag)"
  e2e_check "$what: normal screen" 0 "$(e2e_pane alternate_on)"
  e2e_check "$what: program gone" yes "$(gone "$PROGRAM" && echo yes || echo no)"
}
# while_running TOOL WHAT SIGNAL: the signal comes while TOOL waits; TOOL ends
# with the program, and when the files are checked again after TOOL would
# have gone on, nothing has changed.
while_running() {
  local tool=$1 what=$2 signal=${3:-TERM} pid
  e2e_until "$what: $tool to start" test -s "$E2E_HOME/$tool.pid" || e2e_finish
  pid=$(cat "$E2E_HOME/$tool.pid")
  killed "$what" "$signal"
  e2e_until "$what: $tool to end with the program" gone "$pid" || kill "$pid" 2>/dev/null
  touch "$E2E_HOME/go-$tool"   # an archiver left running would carry on now
  e2e_settle 0.2
  e2e_check "$what: the same files" "$FILES" "$(menu_files)"
  e2e_check "$what: the same bytes" "$SUMS" "$(sums)"
  rm -f "$E2E_HOME"/hang-* "$E2E_HOME"/go-* "$E2E_HOME"/*.pid
  reset_files
}

e2e_start_shell "PATH=$MENU_PATH"
for type in ZIP ARJ; do
  if [[ $type == ZIP ]]; then add=zip get=unzip; else add=arj get=arj; fi

  touch "$E2E_HOME/hang-$get"
  menu_launched "$type"
  menu_choose 5
  e2e_wait_for "Select file ....." || e2e_finish
  e2e_keys Down Enter
  while_running "$get" "$type extract"

  touch "$E2E_HOME/hang-$add"
  menu_launched "$type"
  menu_choose 4
  e2e_wait_for "Select file ....." || e2e_finish
  e2e_keys Down Enter
  e2e_wait_for "Inserting FILE_ID.DIZ into WITH.$type" || e2e_finish
  while_running "$add" "$type insert"

  touch "$E2E_HOME/hang-$add"
  menu_launched "$type"
  menu_choose 6
  e2e_wait_for "Select file ....." || e2e_finish
  e2e_keys Down Enter
  e2e_wait_for "Deleteing FILE_ID.DIZ from WITH.$type." || e2e_finish
  while_running "$add" "$type delete" HUP

  touch "$E2E_HOME/hang-$get"
  menu_launched "$type"
  menu_choose 1
  e2e_wait_for "Select file ....." || e2e_finish
  e2e_keys Down Enter
  e2e_wait_for "Select file to view" || e2e_finish
  e2e_keys Enter
  while_running "$get" "$type view"
done

# No archiver running: the viewer shows the archive's README.TXT in place of
# the user's, which comes back when the program is ended.
menu_launched ZIP
menu_view_readme
killed "viewer" TERM
e2e_check "viewer: the same files" "$FILES" "$(menu_files)"
e2e_check "viewer: the same bytes" "$SUMS" "$(sums)"
e2e_finish
