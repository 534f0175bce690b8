#!/usr/bin/env bash
# The sanitizer runs: the fuzzers (clang, AddressSanitizer and UndefinedBehaviorSanitizer,
# VORLAN_FUZZ_SECONDS each; the codecs, and the controller state's MIDI input over fake ports) and
# the thread stress tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${VORLAN_FUZZ_SECONDS:-45}"

launcher=()
if command -v ccache >/dev/null; then
    export CCACHE_SLOPPINESS=time_macros CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVORLAN_FUZZ=ON "${launcher[@]}"
cmake --build build-fuzz

# The fuzzers run side by side, each for the same wall-clock time; a failing one prints its log.
corpus_root=build-fuzz/corpus
pids=()
names=()
for fuzzer in build-fuzz/tests/fuzz/Fuzz*; do
    [ -x "$fuzzer" ] || continue
    name=$(basename "$fuzzer")
    mkdir -p "$corpus_root/$name"
    seeds=()
    [ -d "tests/fuzz/seeds/$name" ] && seeds=("tests/fuzz/seeds/$name")
    echo "fuzzing $name for ${seconds}s"
    (cd build-fuzz && "../$fuzzer" -max_total_time="$seconds" -max_len=300000 -rss_limit_mb=4096 \
        -print_final_stats=1 "corpus/$name" "${seeds[@]/#/../}" > "$name.log" 2>&1) &
    pids+=($!)
    names+=("$name")
done

failed=0
for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then
        echo "${names[$i]}: $(grep -m1 '^Done' "build-fuzz/${names[$i]}.log")"
    else
        echo "${names[$i]} FAILED:"
        tail -n 60 "build-fuzz/${names[$i]}.log"
        failed=1
    fi
done
[ "$failed" -eq 0 ]

if ! compgen -G "tests/stress/*.cpp" >/dev/null; then
    exit 0
fi

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLAN_SANITIZER=thread \
    -DVORLAN_BUILD_PLUGINS=OFF -DVORLAN_BUILD_BENCHMARKS=OFF "${launcher[@]}"
cmake --build build-tsan --target vorlan_stress_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    xvfb-run -a ctest --test-dir build-tsan -L stress --output-on-failure --timeout 600
