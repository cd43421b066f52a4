#!/usr/bin/env bash
# The whole test suite: installs what is missing, checks the format, runs clang-tidy on the
# core, builds and runs the core and window tests under AddressSanitizer and UBSan, the
# concurrency tests under ThreadSanitizer, runs each fuzz target briefly, and last the full
# suite in a normal build. Stops at the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
out=$root/build/test

step() { printf '\n==== %s\n' "$*"; }

step "set-up"
bash scripts/setup.sh

step "format"
bash scripts/check_format.sh

step "layers"
bash scripts/check_layers.sh

configure() {  # configure DIR [CMAKE OPTIONS...]
    local dir=$1
    shift
    cmake -S "$root" -B "$dir" -DTALLWICK_WERROR=ON "$@" >"$dir.configure.log" 2>&1 ||
        { cat "$dir.configure.log"; return 1; }
}
mkdir -p "$out"

step "AddressSanitizer and UBSan: core tests and the window's tests"
# The window's tests run offscreen (each sets QT_QPA_PLATFORM itself).
configure "$out/asan" -DCMAKE_BUILD_TYPE=Debug -DTALLWICK_SANITIZE=address,undefined \
    "-DTALLWICK_TEST_LABELS=core;ui" -DTALLWICK_BUILD_BENCH=OFF
cmake --build "$out/asan" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$out/asan" -j "$jobs" --output-on-failure

step "ThreadSanitizer: concurrency tests"
configure "$out/tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLWICK_SANITIZE=thread \
    -DTALLWICK_TEST_LABELS=concurrency -DTALLWICK_BUILD_BENCH=OFF -DTALLWICK_BUILD_UI=OFF
cmake --build "$out/tsan" -j "$jobs"
# Without address-space randomization ThreadSanitizer works on kernels with many random bits.
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    setarch "$(uname -m)" -R ctest --test-dir "$out/tsan" -j "$jobs" --output-on-failure

step "fuzzing: each libFuzzer target for 30 s over its corpus (clang, ASan, UBSan)"
configure "$out/fuzz" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTALLWICK_SANITIZE=address,undefined,fuzzer-no-link -DTALLWICK_BUILD_FUZZ=ON \
    -DTALLWICK_BUILD_TESTS=OFF -DTALLWICK_BUILD_BENCH=OFF -DTALLWICK_BUILD_UI=OFF
cmake --build "$out/fuzz" -j "$jobs"
# Every target has its seed corpus in fuzz/corpus/NAME.
for corpus in fuzz/corpus/*/; do
    target=$(basename "$corpus")
    # New inputs go to a scratch folder; the committed corpus stays as it is.
    scratch=$(mktemp -d)
    "$out/fuzz/fuzz/${target}_fuzz" -max_total_time=30 -timeout=10 -print_final_stats=1 \
        "$scratch" "fuzz/corpus/$target" 2>"$out/fuzz-$target.log" ||
        { tail -n 60 "$out/fuzz-$target.log"; rm -rf "$scratch"; exit 1; }
    rm -rf "$scratch"
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec)' "$out/fuzz-$target.log" |
        sed "s/^/$target: /"
done

step "normal build"
configure "$out/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$out/release" -j "$jobs"

step "clang-tidy: core"
bash scripts/check_tidy.sh "$out/release"

step "the whole suite"
ctest --test-dir "$out/release" -j "$jobs" --output-on-failure
