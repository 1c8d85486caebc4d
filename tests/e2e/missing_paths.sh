# The "doesn't exist" paths of menu items 1-6 for one archive type, sourced
# by test_missing_zip.sh and test_missing_arj.sh with TYPE=ZIP or TYPE=ARJ:
# no FILE_ID.DIZ in the directory for Insert; an archive without FILE_ID.DIZ
# for Extract, Delete and Edit; no archive of the type at all. Each ends in
# its box closing by itself, the menu exactly as a workflow leaves it, and no
# file changed. With no archives, each item is tried with one of the types
# (items 1, 2 and 4 with ZIP, 3, 5 and 6 with ARJ), since a timed box costs
# three seconds.
source "$(dirname "${BASH_SOURCE[0]}")/menu_lib.sh"
menu_init "$@"
menu_make_archives
mkdir "$E2E_DIR/DIRECTORY.$TYPE" "$E2E_HOME/elsewhere"
printf 'no archive\n' >"$E2E_DIR/$TYPE-NOTES.TXT"

sums() { (cd "$E2E_DIR" && for f in * .[!.]*; do [[ -f $f ]] && printf '%s %s\n' "$f" "$(menu_sum "$f")"; done); }

menu_start
menu_watch_bells
[[ $TYPE == ARJ ]] && menu_use_arj
home=$(menu_home_snapshot)
before=$(sums)

# Insert with no FILE_ID.DIZ here: the box, and no archive list.
menu_choose 4
menu_timed_alone "FILE_ID.DIZ doesn't exist in this directory."
menu_expect_snapshot "insert without FILE_ID.DIZ" "$home"

# Extract and Delete on an archive without FILE_ID.DIZ: no bell, no command.
for item in 5 6; do
  menu_choose "$item"
  e2e_wait_for "Select file ....." || e2e_finish
  e2e_expect_at 6 61 "BARE.$TYPE"
  e2e_keys Enter
  menu_timed "FILE_ID.DIZ Doesn't exist in this archive."
  menu_expect_snapshot "item $item on BARE.$TYPE" "$home"
done
e2e_check "no bell for items 5 and 6" 0 "$(menu_bells)"

# Edit says it with a bell and three dots.
menu_choose 3
e2e_wait_for "Select file ....." || e2e_finish
e2e_keys Enter
menu_timed "FILE_ID.DIZ Doesn't exist in this archive ..."
menu_expect_snapshot "item 3 on BARE.$TYPE" "$home"
e2e_check "a bell for item 3" 1 "$(menu_bells)"
e2e_check "nothing changed" "$before" "$(sums)"

# No archive of the type: the other type's archives, a directory named like
# one and a file with the type in its name are not offered.
mv "$E2E_DIR"/*."$TYPE" "$E2E_HOME/elsewhere/"
before=$(sums)
NO_FILES="No $TYPE files in this directory"
if [[ $TYPE == ZIP ]]; then
  menu_choose 1
  menu_timed_alone "$NO_FILES"
  menu_expect_snapshot "item 1 with no $TYPE files" "$home"

  menu_choose 2
  e2e_wait_for "Enter Line 1" || e2e_finish
  e2e_type "Written before the archive list"
  e2e_keys F10
  menu_timed_alone "$NO_FILES"
  menu_expect_snapshot "item 2 with no $TYPE files" "$home"
  e2e_check "item 2: FILE_ID.DIZ written and kept" "$(menu_saved_bytes 'Written before the archive list')" \
    "$(menu_bytes "$E2E_DIR/FILE_ID.DIZ")"

  before=$(sums)
  menu_choose 4
  menu_timed_alone "$NO_FILES"
  menu_expect_snapshot "item 4 with no $TYPE files" "$home"
else
  for item in 3 5 6; do
    menu_choose "$item"
    menu_timed_alone "$NO_FILES"
    menu_expect_snapshot "item $item with no $TYPE files" "$home"
  done
fi
e2e_check "nothing changed with no $TYPE files" "$before" "$(sums)"

e2e_keys Escape
e2e_check "exit status" 0 "$(e2e_wait_exit)"
e2e_finish
