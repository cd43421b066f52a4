#!/usr/bin/env bash
# Installs what is missing, builds Tallwick (Release, in build/run) and starts its window.
# Arguments go to the program: files, folders or SFV lists to open, or --batch and its options.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/run -DCMAKE_BUILD_TYPE=Release -DTALLWICK_BUILD_TESTS=OFF \
    -DTALLWICK_BUILD_BENCH=OFF >build/run.configure.log 2>&1 ||
    { cat build/run.configure.log; exit 1; }
cmake --build build/run -j"$(nproc)" --target tallwick tallwick_window >build/run.build.log 2>&1 ||
    { cat build/run.build.log; exit 1; }

wants_window=yes
for argument in "$@"; do
    case "$argument" in
        --batch | --help | --version) wants_window=no ;;
    esac
done
if [ "$wants_window" = yes ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    cat >&2 <<'MSG'
Tallwick is built, but there is no display to show its window on (neither DISPLAY nor
WAYLAND_DISPLAY is set). Run this command from a desktop session, or on a machine without
one under a virtual display:  xvfb-run -a bash scripts/run.sh
The checksums work without a window too:  build/run/src/tallwick --batch PATH...
MSG
    exit 1
fi
exec build/run/src/tallwick "$@"
