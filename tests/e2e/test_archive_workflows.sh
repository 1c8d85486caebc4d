#!/usr/bin/env bash
# Menu items 4, 5 and 6 in a real terminal on a ZIP, then on an ARJ after
# menu item 7: insert FILE_ID.DIZ, extract it again, delete it from the archive.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"
for tool in zip unzip arj; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool not installed"; exit 0; }
done

PROMPT="◄─┘=Select Choice     Esc=Exit Program"
mkdir "$E2E_HOME/member"
printf 'read me\r\n' >"$E2E_HOME/member/README.TXT"
(cd "$E2E_HOME/member" && zip -q "$E2E_DIR/FILES.ZIP" README.TXT && arj a -y "$E2E_DIR/DOCS.ARJ" README.TXT >/dev/null) || exit 1
DESCRIPTION=$'A small tool that does one thing well\r\n'
printf '%s' "$DESCRIPTION" >"$E2E_DIR/FILE_ID.DIZ"

# menu N: the N-th main menu item (the highlight starts on the first).
menu() {
  local i
  for ((i = 1; i < $1; i++)); do e2e_keys Down; done
  e2e_keys Enter
}
# answer TEXT: waits for a box that waits for a key, and presses one.
answer() {
  e2e_wait_for "$1" || e2e_finish
  e2e_keys Space
  e2e_wait_gone "$1" || e2e_finish
}
members() {
  case $1 in
    *.ZIP) unzip -Z1 "$E2E_DIR/$1" | sort | tr '\n' ' ' | sed 's/ $//' ;;
    *.ARJ) (cd "$E2E_DIR" && arj l "$1" | awk '/^-----/{n++; next} n==1{print $1}' | sort | tr '\n' ' ' | sed 's/ $//') ;;
  esac
}
files_here() { (cd "$E2E_DIR" && ls -A | tr '\n' ' ' | sed 's/ $//'); }

# insert, extract and delete on ARCHIVE, the only one of the default type here.
round_trip() {
  local archive=$1
  menu 4
  e2e_wait_for "Select file ....." || e2e_finish
  e2e_expect_at 6 61 "$archive"
  e2e_keys Enter
  answer "FILE_ID.DIZ inserted into $archive - Any Key To Continue"
  answer "FILE_ID.DIZ Inserted into $archive - Any Key For Menu."
  e2e_wait_at 18 21 "$PROMPT" || e2e_finish
  e2e_check "$archive after insert" "FILE_ID.DIZ README.TXT" "$(members "$archive")"
  e2e_check "FILE_ID.DIZ gone after insert" "DOCS.ARJ FILES.ZIP" "$(files_here)"

  menu 5
  e2e_wait_for "Select file ....." || e2e_finish
  e2e_keys Enter
  answer "FILE_ID.DIZ Extracted from $archive - Any Key For Menu."
  e2e_wait_at 18 21 "$PROMPT" || e2e_finish
  e2e_check "extracted copy" same \
    "$(printf '%s' "$DESCRIPTION" | cmp -s - "$E2E_DIR/FILE_ID.DIZ" && echo same || echo different)"

  menu 6
  e2e_wait_for "Select file ....." || e2e_finish
  e2e_keys Enter
  answer "FILE_ID.DIZ deleted from $archive - Any Key For Menu."
  e2e_wait_at 18 21 "$PROMPT" || e2e_finish
  e2e_check "$archive after delete" "README.TXT" "$(members "$archive")"

  # A second delete finds nothing to delete.
  menu 6
  e2e_wait_for "Select file ....." || e2e_finish
  e2e_keys Enter
  e2e_wait_for "FILE_ID.DIZ Doesn't exist in this archive." || e2e_finish
  e2e_wait_gone "FILE_ID.DIZ Doesn't exist in this archive." || e2e_finish
  e2e_wait_at 18 21 "$PROMPT" || e2e_finish
}

e2e_start_shell
e2e_launch
e2e_wait_at 18 21 "$PROMPT" || e2e_finish
e2e_expect_at 2 57 "Selected Archive : ZIP"

round_trip FILES.ZIP

menu 7
e2e_wait_for "Select Default Archive" || e2e_finish
e2e_keys Enter
e2e_wait_at 2 57 "Selected Archive : ARJ" || e2e_finish
e2e_wait_at 18 21 "$PROMPT" || e2e_finish

round_trip DOCS.ARJ

e2e_check "files left" "DOCS.ARJ FILES.ZIP FILE_ID.DIZ" "$(files_here)"
e2e_keys Escape
e2e_wait_for_shell || e2e_finish
e2e_finish
