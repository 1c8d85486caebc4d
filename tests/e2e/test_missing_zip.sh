#!/usr/bin/env bash
# The "doesn't exist" paths of menu items 1-6 with ZIP archives (see missing_paths.sh).
TYPE=ZIP
source "$(dirname "${BASH_SOURCE[0]}")/missing_paths.sh"
