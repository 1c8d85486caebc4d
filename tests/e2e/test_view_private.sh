#!/usr/bin/env bash
# Viewing with the local tools writes the member into a private directory
# under TMPDIR and never into the user's directory: SIGTERM or SIGHUP while
# the viewer is open leaves no private directory and no file; viewing works
# in a read-only directory; two runs viewing the same member in one
# directory at the same time do not disturb each other. Each time the
# directory's names, bytes and change time are as they were.
source "$(dirname "${BASH_SOURCE[0]}")/menu_lib.sh"
menu_init "$@"
menu_make_archives
TMP="$E2E_HOME/tmp"
mkdir "$TMP"
printf 'my own notes\r\n' >"$E2E_DIR/README.TXT"

# The directory as a comparable text: names, sums and its change time.
state() { (cd "$1" && stat -c '%y' . && for f in $(ls -A); do printf '%s %s\n' "$f" "$(menu_sum "$f")"; done); }
private_dirs() { ls -A "$TMP" | tr '\n' ' ' | sed 's/ $//'; }
gone() { ! kill -0 "$1" 2>/dev/null; }

BEFORE=$(state "$E2E_DIR")
e2e_start_shell "PATH=$MENU_PATH" "TMPDIR=$TMP"

# Ended by a signal while the viewer is open.
for run in "ZIP TERM" "ARJ HUP"; do
  read -r type signal <<<"$run"
  menu_launched "$type"
  menu_view_readme
  e2e_check "$type $signal: one private directory while viewing" 1 "$(ls -A "$TMP" | wc -l)"
  status=$((128 + $(kill -l "$signal")))
  kill -s "$signal" "$PROGRAM"
  e2e_wait_for "status $status" || e2e_finish
  e2e_until "$type $signal: the program to go" gone "$PROGRAM" || e2e_finish
  e2e_check "$type $signal: private directories left" "" "$(private_dirs)"
  e2e_check "$type $signal: the directory as it was" "$BEFORE" "$(state "$E2E_DIR")"
done

# Two runs in one directory, both viewers open at once.
E2E_TARGET="e2e:1.0"
e2e_tmux new-window -t e2e:1 -c "$E2E_DIR" "$(e2e_env "PS1=e2e\$ " "PATH=$MENU_PATH" "TMPDIR=$TMP") bash --norc --noprofile -i"
e2e_wait_for 'e2e$' || e2e_finish
for window in 0 1; do
  E2E_TARGET="e2e:$window.0"
  e2e_tmux select-window -t "e2e:$window"
  menu_launched ZIP
  menu_view_readme
done
e2e_check "two runs: two private directories" 2 "$(ls -A "$TMP" | wc -l)"
for window in 0 1; do
  E2E_TARGET="e2e:$window.0"
  e2e_tmux select-window -t "e2e:$window"
  e2e_check "two runs: run $window still shows the member" "Read me first" "$(e2e_text_at 9 6 13)"
  e2e_keys Escape
  e2e_wait_gone "Read me first" || e2e_finish
  e2e_keys Escape
  e2e_wait_for_shell || e2e_finish
done
e2e_check "two runs: private directories left" "" "$(private_dirs)"
e2e_check "two runs: the directory as it was" "$BEFORE" "$(state "$E2E_DIR")"
E2E_TARGET="e2e:0.0"
e2e_tmux select-window -t e2e:0

# A read-only directory: a read-only bind mount where one can be made (root
# writes through permission bits), else a directory without write permission.
RO="$E2E_HOME/ro"
mkdir "$RO"
if mount --bind "$E2E_DIR" "$RO" 2>/dev/null; then
  # Lazily: the pane's shell may still be inside it.
  trap 'umount -l "$RO" 2>/dev/null; e2e_cleanup' EXIT
  mount -o remount,bind,ro "$RO" 2>/dev/null || { umount -l "$RO"; echo "SKIP: $E2E_NAME: read-only remount"; e2e_finish; }
elif [[ $(id -u) != 0 ]]; then
  cp -p "$E2E_DIR"/* "$RO"/ && chmod a-w "$RO"
  trap 'chmod u+w "$RO"; e2e_cleanup' EXIT
else
  echo "SKIP: $E2E_NAME: no read-only directory can be made here"
  e2e_finish
fi
e2e_check "read-only: it is" no "$(touch "$RO/probe" 2>/dev/null && echo yes || echo no)"
RO_BEFORE=$(state "$RO")
e2e_keys C-l
e2e_type "cd $(e2e_quote "$RO")"
e2e_keys Enter
for type in ZIP ARJ; do
  menu_launched "$type"
  menu_view_readme
  e2e_keys Escape
  e2e_wait_gone "Read me first" || e2e_finish
  e2e_check "read-only $type: no failure box" "" "$(e2e_screen | grep -o 'Undetermined DOS Error')"
  e2e_keys Escape
  e2e_wait_for_shell || e2e_finish
done
e2e_check "read-only: private directories left" "" "$(private_dirs)"
e2e_check "read-only: the directory as it was" "$RO_BEFORE" "$(state "$RO")"
e2e_finish
