#!/usr/bin/env bash
# Fuzzes every decoder target with libFuzzer for a while each. Builds them with clang (Debian's
# /usr/bin/clang, with AddressSanitizer and UndefinedBehaviorSanitizer) in its own build folder, and
# fuzzes in a scratch copy of the committed corpus so the repository keeps its small seed set.
#
#   tests/fuzz/run-fuzzers.sh [seconds per target, default 60] [target ...]
#
# A crash leaves its input as <work>/crash-* and stops that target; the script then exits non-zero.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
seconds=${1:-60}
shift || true
build=${BRASKVPN_FUZZ_BUILD:-$source_dir/build-fuzz}
work=${BRASKVPN_FUZZ_WORK:-$build/fuzz-work}
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(relay_status version_policy server_json defaults_suite keychain_item profile_store tunnel_config
           service_messages)
fi

command -v clang++ >/dev/null || { echo "run-fuzzers: needs clang++ (apt-get install clang)" >&2; exit 1; }
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DBRASKVPN_LIBFUZZER=ON >/dev/null
cmake --build "$build" --target "${targets[@]/#/fuzz_}"

status=0
for t in "${targets[@]}"; do
  corpus="$work/$t"
  mkdir -p "$corpus"
  cp -n "$here/corpus/$t/"* "$corpus/" 2>/dev/null || true
  echo "== fuzz_$t for ${seconds}s"
  if ! (cd "$work" && ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen \
        "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
        -print_final_stats=1 "$corpus" 2>"$work/$t.log"); then
    echo "fuzz_$t found a fault: see $work/$t.log and $work/crash-*" >&2
    tail -40 "$work/$t.log" >&2
    status=1
  else
    grep -E "^stat::number_of_executed_units|^stat::new_units_added" "$work/$t.log" || true
  fi
done
exit $status
