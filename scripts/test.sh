#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
# Usage: test.sh [--sanitize]   (--sanitize: the address+undefined sanitizer build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup-deps.sh"
dir=$(bash "$root/scripts/build.sh" "$@" | tail -n 1)
cd "$dir"
ctest --output-on-failure --timeout 300 -j "$(nproc)"
