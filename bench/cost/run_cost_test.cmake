# The cost test: runs each piece of work the budgets name under callgrind, with
# collection on around the measured work only, and counts the instructions it
# executed twice: in the program's own code, and in all (Qt, the C and C++
# libraries and the loader included, where a fault of ours that asks Qt for
# more work shows). The works that read or write files also have what the
# kernel did for them counted: the bytes read, the bytes written and the read
# and write calls. Each count has a budget of its own; any over its budget
# fails, and so does any more than 10 % under it: a budget follows the code
# down, leaving no room a regression could fill unseen. The works run side by
# side, each on a processor of its own (run_works.sh).
# Called by ctest:
#   cmake -DVALGRIND=... -DDRIVER=corvane_cost -DBUDGETS=cost_budgets.txt -DKERNEL_BUDGETS=cost_kernel_budgets.txt
#         -DWORK=<folder> -P run_cost_test.cmake
# Optional: -DONLY=<work> counts that one alone; -DJOBS=<n> runs at most n works at a time; -DWRITE_BUDGETS=ON
# writes each counted work's budgets (each count and 5 %) into the budgets files instead of comparing.
file(MAKE_DIRECTORY "${WORK}")
# What would move the counts from run to run or from machine to machine is pinned:
# - Qt seeds its hash tables at random in each process;
# - glibc picks its string and memory functions by the processor's features and sizes its copies by the
#   caches, and Qt picks its image and text loops by the features: all of them take the plain x86-64 ones;
# - Qt splits large image work over as many threads as the processors it may use: each work runs on one;
# - the locale and the time zone come from the environment, and so does the temporary folder.
set(ENV{QT_HASH_SEED} 0)
set(ENV{GLIBC_TUNABLES}
    "glibc.cpu.hwcaps=-AVX,-AVX2,-AVX512F,-AVX512VL,-AVX512BW,-AVX512DQ,-AVX512CD,-ERMS,-FSRM,-SSSE3,-SSE4_1,-SSE4_2,-BMI1,-BMI2,-LZCNT,-MOVBE,-POPCNT,-RTM,-Fast_Unaligned_Load,-Fast_Unaligned_Copy,-Fast_Rep_String,-Prefer_ERMS,-Prefer_FSRM,-AVX_Fast_Unaligned_Load,-Prefer_PMINUB_for_stringop,-Slow_BSF,-Prefer_No_VZEROUPPER:glibc.cpu.x86_data_cache_size=32768:glibc.cpu.x86_shared_cache_size=1048576:glibc.cpu.x86_non_temporal_threshold=786432:glibc.cpu.x86_rep_movsb_threshold=2048:glibc.cpu.x86_rep_stosb_threshold=2048")
set(ENV{QT_NO_CPU_FEATURE}
    "sse3 ssse3 fma cmpxchg16b sse4.1 sse4.2 movbe popcnt aes avx f16c rdrnd bmi bmi2 avx2 avx512f avx512dq rdseed avx512ifma avx512pf avx512er avx512cd avx512bw avx512vl avx512vbmi avx512vbmi2 shani vaes avx512vnni avx512bitalg avx512vpopcntdq hybrid")
set(ENV{LC_ALL} C.UTF-8)
set(ENV{TZ} UTC)
set(ENV{TMPDIR} "${WORK}")
if(NOT DEFINED JOBS)
  set(JOBS 0)  # as many as the processors the test may use
endif()
# The budgets each count gets when written: the count and 5 %, instructions rounded up to a thousand (a count
# under a million to ten, which keeps it within its band of 90 % to 100 % of the budget), the kernel's counts
# to a whole (at least one more than the count, so that a small count keeps its budget).
function(propose count result)
  if(count LESS 1000000)
    math(EXPR proposed "(${count} * 105 / 100 + 9) / 10 * 10")
  else()
    math(EXPR proposed "(${count} * 105 / 100 + 999) / 1000 * 1000")
  endif()
  set(${result} ${proposed} PARENT_SCOPE)
endfunction()
function(propose_kernel count result)
  math(EXPR proposed "${count} + (${count} * 5 + 99) / 100")
  set(${result} ${proposed} PARENT_SCOPE)
endfunction()
# Appends to the caller's `faults` the fault of a count against its budget: over it, or more than 10 % under.
function(judge count budget what)
  math(EXPR floor "${budget} * 9 / 10")
  if(count GREATER budget)
    list(APPEND faults "OVER BUDGET in ${what}")
  elseif(count LESS floor)
    list(APPEND faults "FAR UNDER BUDGET in ${what}")
  endif()
  set(faults "${faults}" PARENT_SCOPE)
endfunction()

# The works and their instruction budgets, in the file's order; the lines kept to be written back.
file(STRINGS "${BUDGETS}" lines)
set(works "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]*(#|$)")
    continue()
  endif()
  if(NOT line MATCHES "^([a-z0-9_]+)[ \t]+([0-9]+)[ \t]+([0-9]+)[ \t]*$")
    message(FATAL_ERROR "${BUDGETS}: not \"<work> <own instructions> <instructions in all>\": ${line}")
  endif()
  set(name "${CMAKE_MATCH_1}")
  set(budget_${name} "${CMAKE_MATCH_2}")
  set(whole_budget_${name} "${CMAKE_MATCH_3}")
  if(NOT DEFINED ONLY OR name STREQUAL ONLY)
    list(APPEND works ${name})
  endif()
endforeach()
if(NOT works)
  message(FATAL_ERROR "no work counted")
endif()
# The kernel's budgets of the works that read or write files.
set(kernel_lines "")
if(DEFINED KERNEL_BUDGETS)
  file(STRINGS "${KERNEL_BUDGETS}" kernel_lines)
  foreach(line IN LISTS kernel_lines)
    if(line MATCHES "^[ \t]*(#|$)")
      continue()
    endif()
    if(NOT line MATCHES "^([a-z0-9_]+)[ \t]+([0-9]+)[ \t]+([0-9]+)[ \t]+([0-9]+)[ \t]*$")
      message(FATAL_ERROR "${KERNEL_BUDGETS}: not \"<work> <bytes read> <bytes written> <read and write calls>\": "
                          "${line}")
    endif()
    set(name "${CMAKE_MATCH_1}")
    if(NOT DEFINED budget_${name})
      message(FATAL_ERROR "${KERNEL_BUDGETS}: ${name} is not a work of ${BUDGETS}")
    endif()
    set(kernel_budget_${name} "${CMAKE_MATCH_2};${CMAKE_MATCH_3};${CMAKE_MATCH_4}")
  endforeach()
endif()

# All of them run at once, as many at a time as there are processors, the longest (by its budget in all)
# first.
set(keyed "")
foreach(name IN LISTS works)
  string(LENGTH "${whole_budget_${name}}" digits)
  math(EXPR pad "20 - ${digits}")
  string(REPEAT "0" ${pad} zeros)
  list(APPEND keyed "${zeros}${whole_budget_${name}} ${name}")
endforeach()
list(SORT keyed ORDER DESCENDING)
set(order "")
foreach(entry IN LISTS keyed)
  string(REGEX REPLACE "^[0-9]+ " "" name "${entry}")
  if(DEFINED kernel_budget_${name})
    string(APPEND order "${name} kernel\n")
  else()
    string(APPEND order "${name}\n")
  endif()
endforeach()
file(WRITE "${WORK}/works.txt" "${order}")
get_filename_component(here "${CMAKE_CURRENT_LIST_FILE}" DIRECTORY)
execute_process(COMMAND bash "${here}/run_works.sh" "${VALGRIND}" "${DRIVER}" "${WORK}" "${WORK}/works.txt" ${JOBS}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the works could not be run (${result})")
endif()

set(failed "")
set(proposals "")
foreach(name IN LISTS works)
  set(out "${WORK}/${name}.callgrind")
  file(READ "${WORK}/${name}.status" status)
  string(STRIP "${status}" status)
  if(NOT status EQUAL 0 OR NOT EXISTS "${out}")
    file(READ "${WORK}/${name}.log" output)
    message("${output}")
    message(FATAL_ERROR "${name}: the work failed under valgrind (${status})")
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
  set(budget ${budget_${name}})
  set(wholeBudget ${whole_budget_${name}})
  propose(${count} proposed)
  propose(${whole} wholeProposed)
  set(written_${name} "${name} ${proposed} ${wholeProposed}")
  math(EXPR percent "${count} * 100 / ${budget}")
  math(EXPR wholePercent "${whole} * 100 / ${wholeBudget}")
  set(report "${name}: ${count} instructions of the program's own, budget ${budget} (${percent} %), ")
  string(APPEND report "${whole} in all, budget ${wholeBudget} (${wholePercent} %)")
  set(faults "")
  judge(${count} ${budget} "its own code")
  judge(${whole} ${wholeBudget} "all")
  set(proposal "  ${name} ${proposed} ${wholeProposed}\n")
  if(DEFINED kernel_budget_${name})
    file(READ "${WORK}/${name}.kernel" kernel)
    if(NOT kernel MATCHES "^([0-9]+) ([0-9]+) ([0-9]+)")
      message(FATAL_ERROR "${name}: the kernel's counts were not written (${kernel})")
    endif()
    set(counts "${CMAKE_MATCH_1};${CMAKE_MATCH_2};${CMAKE_MATCH_3}")
    set(proposed_kernel "")
    set(kinds "bytes read" "bytes written" "read and write calls")
    foreach(i RANGE 2)
      list(GET counts ${i} c)
      list(GET kernel_budget_${name} ${i} b)
      list(GET kinds ${i} what)
      string(APPEND report ", ${c} ${what}, budget ${b}")
      judge(${c} ${b} "${what}")
      propose_kernel(${c} p)
      string(APPEND proposed_kernel " ${p}")
    endforeach()
    set(kernel_written_${name} "${name}${proposed_kernel}")
    string(APPEND proposal "  (${KERNEL_BUDGETS}) ${name}${proposed_kernel}\n")
  endif()
  if(WRITE_BUDGETS)
    message("${report}: budgets written")
  elseif(faults)
    list(JOIN faults ", " faults)
    message("${report}: ${faults}")
    list(APPEND failed "${name} (${faults})")
    string(APPEND proposals "${proposal}")
  else()
    message("${report}")
  endif()
endforeach()

# The budget files again, each counted work's line replaced.
function(rewrite path lines_var prefix)
  set(text "")
  foreach(line IN LISTS ${lines_var})
    set(name "")
    if(line MATCHES "^([a-z0-9_]+)[ \t]")
      set(name "${CMAKE_MATCH_1}")
    endif()
    if(name AND DEFINED ${prefix}_${name})
      string(APPEND text "${${prefix}_${name}}\n")
    else()
      string(APPEND text "${line}\n")
    endif()
  endforeach()
  file(WRITE "${path}" "${text}")
  message("written: ${path}")
endfunction()
if(WRITE_BUDGETS)
  rewrite("${BUDGETS}" lines written)
  if(DEFINED KERNEL_BUDGETS)
    rewrite("${KERNEL_BUDGETS}" kernel_lines kernel_written)
  endif()
elseif(failed)
  list(JOIN failed "; " failed)
  message(FATAL_ERROR "out of budget: ${failed}. Budgets to write in ${BUDGETS} (each count and 5 %):\n${proposals}"
                      "A count that moved on purpose (work that grew for a reason, or code made faster) gets its new "
                      "budgets, and the commit says why; `cmake --build build --target cost_budgets` writes them all "
                      "(see bench/README.md).")
endif()
