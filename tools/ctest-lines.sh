#!/usr/bin/env bash
# Filters ctest's output into lines a terminal or a CI log shows whole: ctest
# pads every result line with dots to its longest test name (well over 100
# characters for the parameterized cases), and that run of dots becomes
# " ... ". Everything else passes unchanged, line by line as it comes.
exec sed -u -E 's/ \.{4,} / ... /'
