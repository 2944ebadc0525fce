#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
# Usage: test.sh [--sanitize]   (--sanitize: the address+undefined sanitizer build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup-deps.sh"
# The build's log is shown when it fails (a full disk, a compile error), not swallowed.
log=$(mktemp)
if ! bash "$root/scripts/build.sh" "$@" >"$log" 2>&1; then
  tail -n 200 "$log"
  echo "test.sh: the build failed" >&2
  exit 1
fi
dir=$(tail -n 1 "$log")
rm -f "$log"
if [ "${1:-}" = "--sanitize" ]; then
  export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1"
fi
cd "$dir"
# The real-kernel tests (a VM under TCG, about two minutes) run in the default
# build; the sanitizer build does not register them.
export KX_KERNEL_TESTS=${KX_KERNEL_TESTS:-1}
ctest --output-on-failure --timeout 300 -j "$(nproc)"
