#!/usr/bin/env bash
# Runs clang-tidy with the project's .clang-tidy over the core's sources, using the compile
# commands of the build folder given. Fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: check_tidy.sh BUILD_DIR}
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- \
    'src/model/*.cpp' 'src/checksum/*.cpp' 'src/intake/*.cpp' 'src/controller/*.cpp' \
    'src/worker/*.cpp' 'src/platform/*.cpp' | sort -u)
printf '%s\n' "${files[@]}" |
    xargs -P "$(nproc)" -n 1 clang-tidy -p "$build" --quiet 2>/dev/null >"$build/clang-tidy.log" || {
    cat "$build/clang-tidy.log"
    exit 1
}
if grep -q -E 'warning:|error:' "$build/clang-tidy.log"; then
    cat "$build/clang-tidy.log"
    exit 1
fi
echo "clang-tidy: ${#files[@]} core sources clean"
