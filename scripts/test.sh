#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: the unit and
# end-to-end tests, the file-parsing tests again under ASan+UBSan, and a short
# fuzzing pass over every fuzz target. Needs no display and no sound card.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"

echo "== build and unit tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== parsing tests under ASan+UBSan"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKETRA_SANITIZE=ON -DKETRA_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j"$jobs" -L parsing

echo "== short fuzzing pass"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKETRA_FUZZ=ON \
  -DKETRA_TESTS=OFF -DKETRA_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$jobs"
for fuzzer in build-fuzz/bin/fuzz_*; do
  name=$(basename "$fuzzer")
  corpus=$(mktemp -d)
  "$fuzzer" -max_total_time="${KETRA_FUZZ_SECONDS:-20}" -print_final_stats=0 "$corpus" \
    tests/fuzz/corpus/"${name#fuzz_}" 2>&1 | tail -n 2
  rm -rf "$corpus"
done
echo "== all tests passed"
