#!/usr/bin/env bash
# The shell peer of `blurby --check` and `blurby --export files.bbs` in
# bench/file_area.sh, as a file area's script does it with Info-ZIP alone:
# for each .zip of DIR in name order, `unzip -l` to find FILE_ID.DIZ, then
# `unzip -p ARCHIVE FILE_ID.DIZ` to read it; the lines are counted and
# measured by the shell itself.
#   bash area_peer.sh check DIR  |  bash area_peer.sh export DIR
set -u
mode=$1
dir=$2
LC_ALL=C
shopt -s nocaseglob nullglob
short=0
for path in "$dir"/*.zip; do
  name=${path##*/}
  listing=$(unzip -l "$path" 2>/dev/null) || { echo "$name: cannot be read" >&2; short=$((short + 1)); continue; }
  if [[ $listing == *" FILE_ID.DIZ"* ]]; then
    diz=$(unzip -p "$path" FILE_ID.DIZ 2>/dev/null)
  else
    diz=""
  fi
  if [[ $mode == check ]]; then
    if [[ -z $diz ]]; then
      echo "$name: no FILE_ID.DIZ"
      short=$((short + 1))
      continue
    fi
    count=0 wide=0
    while IFS= read -r line; do
      line=${line%$'\r'}
      count=$((count + 1))
      ((${#line} > 45)) && wide=1
    done <<< "$diz"
    if ((count > 10 || wide)); then
      echo "$name: $count lines, longest over 45: $wide"
      short=$((short + 1))
    fi
  else
    first=1
    while IFS= read -r line; do
      line=${line%$'\r'}
      if ((first)); then
        printf '%-12s %s\r\n' "$name" "$line"
        first=0
      else
        printf '%13s%s\r\n' "" "$line"
      fi
    done <<< "$diz"
  fi
done
((short == 0))
