#!/usr/bin/env bash
# Builds the fuzzers of fuzz/ with clang (libFuzzer, ASan and UBSan) into
# build-fuzz (or $KORVAN_FUZZ_BUILD_DIR) and runs them.
#
#   scripts/fuzz.sh                    every target for 60 seconds, in turn
#   scripts/fuzz.sh TARGET [SECONDS]   one target (default 600 seconds)
#   scripts/fuzz.sh all SECONDS        every target for SECONDS
#   scripts/fuzz.sh list               the target names
#
# KORVAN_FUZZ_JOBS=N runs N targets at a time (default 1, one after
# another). Each target's output goes to build-fuzz/logs/TARGET.log (shown
# too when one runs at a time). A run of several targets goes on past one
# that fails and ends with a summary: each target clean, or what broke it
# and where the input was kept. KORVAN_BUILD_JOBS sets the build's jobs
# (default: every core).
#
# A run starts from the committed corpus fuzz/corpus/TARGET and grows a
# working corpus in the build folder, so the committed one only changes by
# hand. An input that crashes, hangs (over 10 s) or breaks a parser's
# promise is written to build-fuzz/crashes/TARGET/ and the run fails; keep
# it in fuzz/corpus/TARGET/ once the fault is fixed, and the replay test
# (tst_fuzzreplay_TARGET) checks it on every build.
set -euo pipefail
cd "$(dirname "$0")/.."
"./scripts/deps.sh" fuzz
build="${KORVAN_FUZZ_BUILD_DIR:-build-fuzz}"
jobs="${KORVAN_FUZZ_JOBS:-1}"

targets=()
for source in fuzz/fuzz_*.cpp; do
  name="${source#fuzz/fuzz_}"
  targets+=("${name%.cpp}")
done

what="${1:-all}"
if [ "$what" = list ]; then
  printf '%s\n' "${targets[@]}"
  exit 0
fi
if [ "$what" = all ]; then
  seconds="${2:-60}"
  run=("${targets[@]}")
else
  seconds="${2:-600}"
  if [ ! -f "fuzz/fuzz_$what.cpp" ]; then
    echo "fuzz.sh: no target named $what (scripts/fuzz.sh list names them)" >&2
    exit 2
  fi
  run=("$what")
fi

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVAN_FUZZ=ON >/dev/null
build_targets=()
for target in "${run[@]}"; do
  build_targets+=(--target "fuzz_$target")
done
cmake --build "$build" --parallel "${KORVAN_BUILD_JOBS:-$(nproc)}" "${build_targets[@]}"

# Full stacks for every allocation: Qt has no frame pointers, and the leak
# suppressions (shared with the sanitizer build) name functions inside it.
export ASAN_OPTIONS="fast_unwind_on_malloc=0:${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$PWD/cmake/lsan.supp:${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
# The reading of outside text must not depend on the machine's locale.
export LC_ALL=C.UTF-8
# The catalogue reader's target writes every input to a file: in memory,
# that costs a fraction of a disk write.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi

fuzz_one() {
  local target="$1"
  local work="$build/corpus/$target"
  local crashes="$build/crashes/$target"
  mkdir -p "$work" "$crashes"
  local dict=()
  [ -f "fuzz/dict/$target.dict" ] && dict=("-dict=fuzz/dict/$target.dict")
  echo "== $target: $seconds s"
  "$build/fuzz/fuzz_$target" "$work" "fuzz/corpus/$target" "${dict[@]}" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$crashes/"
}

logs="$build/logs"
mkdir -p "$logs"

# One line on how a target's run ended, from its log: the runs it made, or
# the sanitizer's or libFuzzer's first report and the file the input went to.
verdict() {
  local target="$1" status="$2" log="$logs/$1.log" broke kept runs
  if [ "$status" -eq 0 ]; then
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
    echo "clean${runs:+ ($runs runs)}"
    return
  fi
  broke="$(grep -m 1 -E '^(==[0-9]+== ?)?ERROR: |runtime error: |^SUMMARY: ' "$log" |
             sed -E 's/^==[0-9]+== ?//; s/^ERROR: //' || true)"
  kept="$(sed -n 's/.*Test unit written to //p' "$log" | tail -n 1)"
  echo "FAILED (status $status): ${broke:-see $log}${kept:+; input kept in $kept}"
}

declare -A status_of=()
if [ "$jobs" -le 1 ]; then
  for target in "${run[@]}"; do
    status=0
    fuzz_one "$target" 2>&1 | tee "$logs/$target.log" || status=$?
    status_of[$target]=$status
  done
else
  declare -A running=()
  finish_one() {
    local pid status=0
    wait -n -p pid "${!running[@]}" || status=$?
    status_of[${running[$pid]}]=$status
    echo "   ${running[$pid]} finished ($status)"
    unset "running[$pid]"
  }
  for target in "${run[@]}"; do
    while [ "${#running[@]}" -ge "$jobs" ]; do
      finish_one
    done
    fuzz_one "$target" >"$logs/$target.log" 2>&1 &
    running[$!]="$target"
    echo "== $target: $seconds s, output in $logs/$target.log"
  done
  while [ "${#running[@]}" -gt 0 ]; do
    finish_one
  done
fi

failed=0
if [ "${#run[@]}" -gt 1 ]; then
  echo
  echo "fuzz.sh: ${#run[@]} targets, $seconds s each (logs in $logs):"
fi
for target in "${run[@]}"; do
  [ "${status_of[$target]}" -eq 0 ] || failed=$((failed + 1))
  if [ "${#run[@]}" -gt 1 ]; then
    printf '  %-20s %s\n' "$target" "$(verdict "$target" "${status_of[$target]}")"
  elif [ "${status_of[$target]}" -ne 0 ]; then
    echo "fuzz.sh: $target $(verdict "$target" "${status_of[$target]}")" >&2
  fi
done
if [ "$failed" -gt 0 ]; then
  echo "fuzz.sh: $failed of ${#run[@]} targets failed" >&2
  exit 1
fi
