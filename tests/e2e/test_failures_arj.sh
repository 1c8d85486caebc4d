#!/usr/bin/env bash
# A failing archiver in menu items 1-6 with ARJ archives (see failure_paths.sh).
TYPE=ARJ
source "$(dirname "${BASH_SOURCE[0]}")/failure_paths.sh"
