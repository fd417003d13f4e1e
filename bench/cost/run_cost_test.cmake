# The cost test: runs each piece of work the budgets name under callgrind, with
# collection on around the measured work only, and counts the instructions it
# executed in the program's own code (what Qt, the C and C++ libraries and the
# loader execute is left out: it moves with a library update or the processor).
# A count over its budget fails, and so does one more than 10 % under it: a
# budget follows the code down, leaving no room a regression could fill unseen.
# Called by ctest:
#   cmake -DVALGRIND=... -DDRIVER=corvane_cost -DBUDGETS=cost_budgets.txt -DWORK=<folder> -P run_cost_test.cmake
# Optional: -DONLY=<work> counts that one alone; -DWRITE_BUDGETS=ON writes each counted work's budget (its
# count and 5 %) into the budgets file instead of comparing.
file(MAKE_DIRECTORY "${WORK}")
# Qt seeds its hash tables at random in each process, and their lookups, inlined into the program's code,
# would move the counts a little from run to run.
set(ENV{QT_HASH_SEED} 0)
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
  if(NOT line MATCHES "^([a-z0-9_]+)[ \t]+([0-9]+)[ \t]*$")
    message(FATAL_ERROR "${BUDGETS}: not \"<work> <instructions>\": ${line}")
  endif()
  set(name "${CMAKE_MATCH_1}")
  set(budget "${CMAKE_MATCH_2}")
  if(DEFINED ONLY AND NOT name STREQUAL ONLY)
    string(APPEND written "${line}\n")
    continue()
  endif()
  set(out "${WORK}/${name}.callgrind")
  file(REMOVE "${out}")
  execute_process(
    COMMAND "${VALGRIND}" --tool=callgrind --collect-atstart=no --callgrind-out-file=${out} "${DRIVER}" ${name}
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
  set(total "${CMAKE_MATCH_2}")
  # The budget to write: the count and 5 %, rounded up to a thousand.
  math(EXPR proposed "(${count} * 105 / 100 + 999) / 1000 * 1000")
  string(APPEND written "${name} ${proposed}\n")
  math(EXPR percent "${count} * 100 / ${budget}")
  math(EXPR floor "${budget} * 9 / 10")
  set(report "${name}: ${count} instructions of the program's own (${total} in all), budget ${budget} (${percent} %)")
  if(WRITE_BUDGETS)
    message("${report}: budget written ${proposed}")
  elseif(count GREATER budget)
    message("${report}: OVER BUDGET")
    list(APPEND failed ${name})
    string(APPEND proposals "  ${name} ${proposed}\n")
  elseif(count LESS floor)
    message("${report}: FAR UNDER BUDGET, lower it to ${proposed}")
    list(APPEND failed ${name})
    string(APPEND proposals "  ${name} ${proposed}\n")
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
  message(FATAL_ERROR "out of budget: ${failed}. Budgets to write in ${BUDGETS} (the count and 5 %):\n${proposals}"
                      "A count that moved on purpose (work that grew for a reason, or code made faster) gets its new "
                      "budget, and the commit says why; `cmake --build build --target cost_budgets` writes them all "
                      "(see the README).")
endif()
