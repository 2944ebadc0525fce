#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while, seeded from
# tests/fuzz/seeds/<target> and from the shipped data files. Prints each
# target's executions and final stats; exits non-zero on any finding (crash,
# sanitizer report, leak, time-out), whose input lands in build-fuzz/findings.
# Usage: fuzz.sh [seconds per target]   (default 30)
# KX_FUZZ_TARGETS="a_fuzz b_fuzz" limits the run to those targets.
# KX_FUZZ_RUNS=N ends a target after N inputs when that comes before the time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
bash "$root/scripts/setup-deps.sh"
dir=$root/build-fuzz
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKX_FUZZ=ON -DKX_BUILD_TESTS=OFF -DKX_BUILD_BENCH=OFF >/dev/null
targets=${KX_FUZZ_TARGETS:-$(cd "$root/tests/fuzz" && ls *_fuzz.cpp 2>/dev/null | sed 's/\.cpp$//')}
[ -n "$targets" ] || { echo "no fuzz targets"; exit 0; }
cmake --build "$dir" --target $targets

# Copies files into a seed folder, each behind a one-byte prefix when the
# target picks its reader by the first byte.
put() { # folder prefix file...
  local out=$1 prefix=$2 f
  shift 2
  for f in "$@"; do
    { printf '%s' "$prefix"; cat "$f"; } >"$out/$prefix$(basename "$f")"
  done
}

# n replies of the transport's feed: control byte 1 (answers the request), id 4,
# status ok, then the byte given as payload.
replies() { # n payload-byte
  local i
  printf '\000'
  for ((i = 0; i < $1; i++)); do
    printf '\001\004'
    head -c 62 /dev/zero | tr '\0' "$2"
  done
}

# Shipped files and a few built inputs, per target.
shipped_seeds() { # target folder
  local out=$2 d=$root/DefaultData s=$root/skin
  case $1 in
  profile_fuzz) cp "$d"/*.Json "$d"/*.json "$d"/*.light "$d"/*.config "$out"/ ;;
  language_fuzz)
    put "$out" 0 "$s"/lan_*.xml
    put "$out" 1 "$s"/res.xml
    put "$out" 2 "$d"/Language.config ;;
  skin_fuzz)
    put "$out" 0 $(find "$s/XML" -name '*.xml' ! -name 'menu*.xml')
    put "$out" 1 $(find "$s/XML" -name 'menu*.xml') ;;
  transport_fuzz)
    replies 48 '\000' >"$out/zeros"
    replies 48 '\377' >"$out/ones"
    { printf '\001'; replies 48 '\002'; } >"$out/wireless" ;;
  event_report_fuzz)
    printf '\000\003\001\004' >"$out/refresh"
    printf '\000\003\005\021' >"$out/profile_switch"
    printf '\002\003\000\005' >"$out/headset_key" ;;
  vhid_wire_fuzz)
    printf 'KXVH\001\000\053\032\115\074\000\001\013\000\005\001\011\002\241\001\205\003\201\002\300' \
      >"$out/descriptor" ;;
  report_descriptor_fuzz)
    printf '\014\000\005\001\011\002\241\001\205\003\225\001\201\002\300\003\001' >"$out/simple" ;;
  esac
}

# The longest input each target is given: its largest seed, at least this.
min_len() {
  case $1 in
  profile_fuzz | skin_fuzz) echo 16384 ;;
  profile_list_fuzz | macro_fuzz | language_fuzz) echo 8192 ;;
  transport_fuzz | vhid_wire_fuzz | report_descriptor_fuzz | sdk_packet_fuzz) echo 4200 ;;
  *) echo 1024 ;;
  esac
}

export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$root/tests/fuzz/lsan.supp:print_suppressions=0
findings=$dir/findings
mkdir -p "$findings"
failed=()
for t in $targets; do
  corpus=$dir/corpus/$t
  seeds=$dir/seeds/$t
  rm -rf "$seeds"
  mkdir -p "$corpus" "$seeds"
  shipped_seeds "$t" "$seeds"
  [ -d "$root/tests/fuzz/seeds/${t%_fuzz}" ] && cp "$root/tests/fuzz/seeds/${t%_fuzz}"/* "$seeds"/
  largest=$(find "$seeds" -type f -printf '%s\n' | sort -n | tail -n 1)
  len=$(min_len "$t")
  [ "${largest:-0}" -gt "$len" ] && len=$largest
  log=$dir/$t.log
  echo "== $t: ${seconds}s, max_len $len, $(ls "$seeds" | wc -l) seeds"
  if "$dir/bin/$t" -max_total_time="$seconds" ${KX_FUZZ_RUNS:+-runs="$KX_FUZZ_RUNS"} \
    -max_len="$len" -timeout=25 -print_final_stats=1 \
    -artifact_prefix="$findings/$t-" "$corpus" "$seeds" >"$log" 2>&1; then
    grep -E '(INITED|DONE) ' "$log" | tail -n 2
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)' "$log"
  else
    echo "FINDING in $t (log $log):"
    grep -E 'ERROR|SUMMARY|Test unit written|ALARM|==[0-9]+==' "$log" | head -n 20
    failed+=("$t")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "findings in: ${failed[*]}"
  exit 1
fi
echo "no findings"
