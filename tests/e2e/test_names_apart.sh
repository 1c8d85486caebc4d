#!/usr/bin/env bash
# Two names never look the same: long names that would shorten alike show
# the characters that tell them apart, and the highlighted one's whole name
# stands on row 20 while a list is open, in the archive list and the member
# list alike.
source "$(dirname "${BASH_SOURCE[0]}")/menu_lib.sh"
menu_init "$@"

(
  cd "$E2E_HOME/src" || exit 1
  printf 'year 2024\r\n' >report-2024-a.txt
  printf 'year 2023\r\n' >report-2023-a.txt
  zip -q -X "$E2E_DIR/chapter-01-final.zip" report-2024-a.txt report-2023-a.txt &&
    zip -q -X "$E2E_DIR/chapter-02-final.zip" report-2024-a.txt
) || { echo "FAIL: $E2E_NAME: cannot make archives"; exit 1; }

blank_row20() { [[ -z "$(e2e_row 20 | tr -d ' ')" ]]; }

menu_start
menu_choose 1  # View File In Zip
e2e_wait_for "Select file ....." || e2e_finish
e2e_expect_at 6 61 "chap~01~.zip"
e2e_expect_at 7 61 "chap~02~.zip"
e2e_wait_at 20 1 "chapter-01-final.zip" || e2e_finish
e2e_keys Down
e2e_wait_at 20 1 "chapter-02-final.zip" || e2e_finish
e2e_keys Up Enter
e2e_wait_for "Select file to view" || e2e_finish
e2e_expect_at 6 46 "repo~24~.txt"
e2e_expect_at 7 46 "repo~23~.txt"
e2e_wait_at 20 1 "report-2024-a.txt   " || e2e_finish
e2e_keys Down
e2e_wait_at 20 1 "report-2023-a.txt   " || e2e_finish
e2e_keys Enter
e2e_wait_for "year 2023" || e2e_finish
e2e_keys Escape
e2e_wait_gone "year 2023" || e2e_finish
menu_back
e2e_until "row 20 cleared when the lists close" blank_row20 || e2e_finish
e2e_keys Escape
e2e_check "exit status" 0 "$(e2e_wait_exit)"
e2e_finish
