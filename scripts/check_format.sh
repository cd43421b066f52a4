#!/usr/bin/env bash
# Fails when a C++ source of the project differs from what .clang-format makes of it.
# With --fix, rewrites the files in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- \
    'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'fuzz/*.cpp' 'tools/*.cpp' | sort -u)
[ ${#files[@]} -eq 0 ] && exit 0
existing=()
for f in "${files[@]}"; do [ -f "$f" ] && existing+=("$f"); done
if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${existing[@]}"
else
    clang-format --dry-run --Werror "${existing[@]}"
    echo "format: ${#existing[@]} files follow .clang-format"
fi
