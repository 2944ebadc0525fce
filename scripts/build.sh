#!/usr/bin/env bash
# Configures and builds one build tree. Usage: build.sh [--sanitize] [targets...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$root/build
flags=()
if [ "${1:-}" = "--sanitize" ]; then
  shift
  dir=$root/build-asan
  flags+=(-DKX_SANITIZE=ON -DKX_BUILD_BENCH=OFF)
fi
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${flags[@]}" >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$dir" --target "$@"
else
  cmake --build "$dir"
fi
echo "$dir"
