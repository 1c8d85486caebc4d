#!/usr/bin/env bash
# View File In Zip in a real terminal in a directory of 500 archives, one of
# them with a name that is not UTF-8 holding a member whose name is not UTF-8
# either: the picker scrolls to it and shows its bytes as code page 437
# glyphs, the member is extracted, shown and removed; blurby --list prints
# both names safely.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"
for tool in zip unzip; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool not installed"; exit 0; }
done

ARCHIVE=$'\xff\xfeNOTES.ZIP'   # sorts after every other name
MEMBER=$'\x82t\x82.txt'         # e acute twice, as DOS wrote it
mkdir "$E2E_HOME/member"
printf 'e acute in code page 437\r\n' >"$E2E_HOME/member/$MEMBER"
(cd "$E2E_HOME/member" && zip -q "$E2E_DIR/$ARCHIVE" "$MEMBER") || exit 1
for ((i = 0; i < 499; i++)); do : >"$E2E_DIR/$(printf 'A%03d.ZIP' "$i")"; done
files_here() { (cd "$E2E_DIR" && ls -A | wc -l); }

e2e_start_program -- "$E2E_BLURBY"
e2e_wait_at 18 21 "◄─┘=Select Choice     Esc=Exit Program" || e2e_finish
e2e_keys Enter  # View File In Zip
e2e_wait_for "Select file ....." || e2e_finish
e2e_expect_at 6 61 "A000.ZIP    "
e2e_expect_at 16 60 "└────────────┘"
e2e_keys End
# 255 is the no-break space and 254 the small square in code page 437.
e2e_wait_at 15 61 $'\u00a0■NOTES.ZIP ' || e2e_finish
e2e_expect_at 14 61 "A498.ZIP    "
e2e_expect_at 6 61 "A490.ZIP    "
e2e_keys Enter
e2e_wait_for "Select file to view ....." || e2e_finish
e2e_expect_at 6 46 "été.txt$(printf "%12s" "")26"
e2e_keys Enter
e2e_wait_for "[ éTé.TXT ]" || e2e_finish
e2e_expect_at 9 6 "e acute in code page 437"
e2e_keys Escape
e2e_wait_gone "[ éTé.TXT ]" || e2e_finish
e2e_wait_at 18 21 "◄─┘=Select Choice     Esc=Exit Program" || e2e_finish
e2e_check "the extracted copy is removed" 500 "$(files_here)"
e2e_check "the archive is unchanged" "$MEMBER" "$(unzip -Z1 "$E2E_DIR/$ARCHIVE")"
e2e_keys Escape
e2e_check "exit status" 0 "$(e2e_wait_exit)"

out=$(cd "$E2E_DIR" && "$E2E_BLURBY" --list "$ARCHIVE" 2>&1)
e2e_check "--list of a name that is not UTF-8" "?t?.txt            26 $(date -r "$E2E_HOME/member/$MEMBER" +%m/%d/%y)" "$out"
e2e_finish
