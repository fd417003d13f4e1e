# The cost test: runs each piece of work the budgets name under callgrind, with
# collection on around the measured work only, and counts the instructions it
# executed twice: in the program's own code, and in all (Qt, the C and C++
# libraries and the loader included, where a fault of ours that asks Qt for
# more work shows). Each count has a budget of its own; either over its budget
# fails, and so does either more than 10 % under it: a budget follows the code
# down, leaving no room a regression could fill unseen.
# Called by ctest:
#   cmake -DVALGRIND=... -DDRIVER=corvane_cost -DBUDGETS=cost_budgets.txt -DWORK=<folder> -P run_cost_test.cmake
# Optional: -DONLY=<work> counts that one alone; -DWRITE_BUDGETS=ON writes each counted work's two budgets
# (each count and 5 %) into the budgets file instead of comparing.
file(MAKE_DIRECTORY "${WORK}")
# What would move the counts from run to run or from machine to machine is pinned:
# - Qt seeds its hash tables at random in each process;
# - glibc picks its string and memory functions by the processor's features and sizes its copies by the
#   caches, and Qt picks its image and text loops by the features: all of them take the plain x86-64 ones;
# - Qt splits large image work over as many threads as the processor has: the work runs on one processor;
# - the locale and the time zone come from the environment, and so does the temporary folder.
set(ENV{QT_HASH_SEED} 0)
set(ENV{GLIBC_TUNABLES}
    "glibc.cpu.hwcaps=-AVX,-AVX2,-AVX512F,-AVX512VL,-AVX512BW,-AVX512DQ,-AVX512CD,-ERMS,-FSRM,-SSSE3,-SSE4_1,-SSE4_2,-BMI1,-BMI2,-LZCNT,-MOVBE,-POPCNT,-RTM,-Fast_Unaligned_Load,-Fast_Unaligned_Copy,-Fast_Rep_String,-Prefer_ERMS,-Prefer_FSRM,-AVX_Fast_Unaligned_Load,-Prefer_PMINUB_for_stringop,-Slow_BSF,-Prefer_No_VZEROUPPER:glibc.cpu.x86_data_cache_size=32768:glibc.cpu.x86_shared_cache_size=1048576:glibc.cpu.x86_non_temporal_threshold=786432:glibc.cpu.x86_rep_movsb_threshold=2048:glibc.cpu.x86_rep_stosb_threshold=2048")
set(ENV{QT_NO_CPU_FEATURE}
    "sse3 ssse3 fma cmpxchg16b sse4.1 sse4.2 movbe popcnt aes avx f16c rdrnd bmi bmi2 avx2 avx512f avx512dq rdseed avx512ifma avx512pf avx512er avx512cd avx512bw avx512vl avx512vbmi avx512vbmi2 shani vaes avx512vnni avx512bitalg avx512vpopcntdq hybrid")
set(ENV{LC_ALL} C.UTF-8)
set(ENV{TZ} UTC)
set(ENV{TMPDIR} "${WORK}")
find_program(TASKSET taskset)
if(NOT DEFINED PROCESSOR)
  set(PROCESSOR 0)  # -DPROCESSOR=<n> puts runs made side by side on processors of their own
endif()
set(one_processor "")
if(TASKSET)
  set(one_processor "${TASKSET}" -c ${PROCESSOR})
endif()
# The two budgets each count gets when written: the count and 5 %, rounded up to a thousand.
function(propose count result)
  math(EXPR proposed "(${count} * 105 / 100 + 999) / 1000 * 1000")
  set(${result} ${proposed} PARENT_SCOPE)
endfunction()

file(STRINGS "${BUDGETS}" lines)
set(failed "")
set(counted 0)
set(written "")
set(proposals "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]*(#|$)")
    string(APPEND written "${line}\n")
    continue()
  endif()
  if(NOT line MATCHES "^([a-z0-9_]+)[ \t]+([0-9]+)[ \t]+([0-9]+)[ \t]*$")
    message(FATAL_ERROR "${BUDGETS}: not \"<work> <own instructions> <instructions in all>\": ${line}")
  endif()
  set(name "${CMAKE_MATCH_1}")
  set(budget "${CMAKE_MATCH_2}")
  set(wholeBudget "${CMAKE_MATCH_3}")
  if(DEFINED ONLY AND NOT name STREQUAL ONLY)
    string(APPEND written "${line}\n")
    continue()
  endif()
  set(out "${WORK}/${name}.callgrind")
  file(REMOVE "${out}")
  execute_process(
    COMMAND ${one_processor} "${VALGRIND}" --tool=callgrind --collect-atstart=no --callgrind-out-file=${out}
            "${DRIVER}" ${name}
    WORKING_DIRECTORY "${WORK}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  if(NOT result EQUAL 0 OR NOT EXISTS "${out}")
    message("${output}")
    message(FATAL_ERROR "${name}: the work failed under valgrind (${result})")
  endif()
  execute_process(
    COMMAND "${DRIVER}" --count "${out}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE sums
    ERROR_VARIABLE error)
  if(NOT result EQUAL 0 OR NOT sums MATCHES "^([0-9]+) ([0-9]+)")
    message(FATAL_ERROR "${name}: its callgrind output could not be counted (${result}): ${error}")
  endif()
  set(count "${CMAKE_MATCH_1}")
  set(whole "${CMAKE_MATCH_2}")
  propose(${count} proposed)
  propose(${whole} wholeProposed)
  string(APPEND written "${name} ${proposed} ${wholeProposed}\n")
  math(EXPR percent "${count} * 100 / ${budget}")
  math(EXPR wholePercent "${whole} * 100 / ${wholeBudget}")
  set(report "${name}: ${count} instructions of the program's own, budget ${budget} (${percent} %), ")
  string(APPEND report "${whole} in all, budget ${wholeBudget} (${wholePercent} %)")
  set(faults "")
  foreach(kind own whole)
    if(kind STREQUAL "own")
      set(c ${count})
      set(b ${budget})
      set(what "its own code")
    else()
      set(c ${whole})
      set(b ${wholeBudget})
      set(what "all")
    endif()
    math(EXPR floor "${b} * 9 / 10")
    if(c GREATER b)
      list(APPEND faults "OVER BUDGET in ${what}")
    elseif(c LESS floor)
      list(APPEND faults "FAR UNDER BUDGET in ${what}")
    endif()
  endforeach()
  if(WRITE_BUDGETS)
    message("${report}: budgets written ${proposed} ${wholeProposed}")
  elseif(faults)
    list(JOIN faults ", " faults)
    message("${report}: ${faults}")
    list(APPEND failed "${name} (${faults})")
    string(APPEND proposals "  ${name} ${proposed} ${wholeProposed}\n")
  else()
    message("${report}")
  endif()
  math(EXPR counted "${counted} + 1")
endforeach()
if(counted EQUAL 0)
  message(FATAL_ERROR "no work counted")
endif()
if(WRITE_BUDGETS)
  file(WRITE "${BUDGETS}" "${written}")
  message("written: ${BUDGETS}")
elseif(failed)
  list(JOIN failed "; " failed)
  message(FATAL_ERROR "out of budget: ${failed}. Budgets to write in ${BUDGETS} (each count and 5 %):\n${proposals}"
                      "A count that moved on purpose (work that grew for a reason, or code made faster) gets its new "
                      "budgets, and the commit says why; `cmake --build build --target cost_budgets` writes them all "
                      "(see the README).")
endif()
