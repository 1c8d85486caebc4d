#!/usr/bin/env bash
# A failing archiver in menu items 1-6 with ZIP archives (see failure_paths.sh).
TYPE=ZIP
source "$(dirname "${BASH_SOURCE[0]}")/failure_paths.sh"
