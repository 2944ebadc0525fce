#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a short while.
# Usage: fuzz.sh [seconds per target]   (default 30)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
bash "$root/scripts/setup-deps.sh"
dir=$root/build-fuzz
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKX_FUZZ=ON -DKX_BUILD_TESTS=OFF -DKX_BUILD_BENCH=OFF >/dev/null
targets=$(cd "$root/tests/fuzz" && ls *_fuzz.cpp 2>/dev/null | sed 's/\.cpp$//')
[ -n "$targets" ] || { echo "no fuzz targets"; exit 0; }
cmake --build "$dir" --target $targets
for t in $targets; do
  corpus=$dir/corpus/$t
  mkdir -p "$corpus"
  echo "fuzzing $t for ${seconds}s"
  "$dir/bin/$t" -max_total_time="$seconds" -print_final_stats=1 "$corpus" 2>&1 | tail -n 3
done
