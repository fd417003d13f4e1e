#!/usr/bin/env bash
# Runs the cost test's works under callgrind side by side, each run on a processor of its own: as many runs
# at a time as the test may use processors, the works taken in the order listed (the longest first, so that
# the whole takes about as long as the longest). What a run counts does not depend on the processor or on
# what runs beside it: the counts are of instructions executed, and of the kernel's work for the process.
#   run_works.sh <valgrind> <driver> <folder> <list of works> [<most runs at a time>]
# The list holds a work a line, followed by "kernel" where the kernel's work for it is counted too.
# For each work the folder gets <work>.callgrind (the instructions), <work>.kernel (the kernel's counts),
# <work>.log (what valgrind and the work printed) and <work>.status (the run's exit status); the work runs
# in the folder <work>, emptied before and removed after.
set -euo pipefail
valgrind=$1 driver=$2 folder=$3 list=$4 most=${5:-0}

# The processors this process may run on ("0-3,6" in /proc/self/status), each taken by one run at a time.
processors=()
allowed=$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status)
IFS=, read -ra ranges <<<"${allowed:-0}"
for range in "${ranges[@]}"; do
  first=${range%-*} last=${range#*-}
  for ((p = first; p <= last; ++p)); do processors+=("$p"); done
done
runs=${#processors[@]}
if ((most > 0 && most < runs)); then runs=$most; fi
if ! command -v taskset >/dev/null; then processors=(); fi

run_one() {
  local work=$1 kernel=$2 slot=$3
  local pin=()
  if ((${#processors[@]} > 0)); then pin=(taskset -c "${processors[$slot]}"); fi
  rm -f "$folder/$work.callgrind" "$folder/$work.kernel"
  # Works name their files alike: each runs in a folder of its own, its temporary files there too.
  rm -rf "${folder:?}/$work" && mkdir -p "$folder/$work"
  local status=0
  (
    cd "$folder/$work"
    export TMPDIR="$folder/$work"
    # The kernel's counts from a run of its own outside valgrind, whose own calls would count with the work's.
    if [[ $kernel == kernel ]]; then "${pin[@]}" "$driver" "$work" "$folder/$work.kernel"; fi
    "${pin[@]}" "$valgrind" --tool=callgrind --collect-atstart=no --callgrind-out-file="$folder/$work.callgrind" \
      "$driver" "$work"
  ) >"$folder/$work.log" 2>&1 || status=$?
  rm -rf "${folder:?}/$work"
  echo "$status" >"$folder/$work.status"
}
export -f run_one
export folder valgrind driver
export PROCESSORS="${processors[*]}"

# xargs hands each run the number of its slot (0 to runs - 1), and so a processor no other run holds.
xargs -a "$list" -P "$runs" -L1 --process-slot-var=SLOT \
  bash -c 'processors=($PROCESSORS); run_one "$1" "${2:-}" "$SLOT"' _
