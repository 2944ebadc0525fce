#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
# Usage: test.sh [--sanitize]   (--sanitize: the address+undefined sanitizer build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup-deps.sh"
dir=$(bash "$root/scripts/build.sh" "$@" | tail -n 1)
if [ "${1:-}" = "--sanitize" ]; then
  export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1"
fi
cd "$dir"
# The real-kernel tests (a VM under TCG, about two minutes) run in the default
# build; the sanitizer build does not register them.
export KX_KERNEL_TESTS=${KX_KERNEL_TESTS:-1}
ctest --output-on-failure --timeout 300 -j "$(nproc)"
