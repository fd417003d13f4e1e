# The cost test: runs each piece of work the budgets name under callgrind, with
# collection on around the measured work only, and fails when the instructions
# it executed exceed its budget. Called by ctest:
#   cmake -DVALGRIND=... -DDRIVER=corvane_cost -DBUDGETS=cost_budgets.txt -DWORK=<folder> -P run_cost_test.cmake
# Optional: -DONLY=<work> counts that one alone.
file(MAKE_DIRECTORY "${WORK}")
file(STRINGS "${BUDGETS}" lines)
set(failed "")
set(counted 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]*(#|$)")
    continue()
  endif()
  if(NOT line MATCHES "^([a-z0-9_]+)[ \t]+([0-9]+)[ \t]*$")
    message(FATAL_ERROR "${BUDGETS}: not \"<work> <instructions>\": ${line}")
  endif()
  set(name "${CMAKE_MATCH_1}")
  set(budget "${CMAKE_MATCH_2}")
  if(DEFINED ONLY AND NOT name STREQUAL ONLY)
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
  file(STRINGS "${out}" totals REGEX "^(totals|summary):")
  list(GET totals 0 total)
  string(REGEX REPLACE "^[a-z]+: *([0-9]+).*" "\\1" count "${total}")
  math(EXPR percent "${count} * 100 / ${budget}")
  if(count GREATER budget)
    message("${name}: ${count} instructions, budget ${budget} (${percent} %): OVER BUDGET")
    list(APPEND failed ${name})
  else()
    message("${name}: ${count} instructions, budget ${budget} (${percent} %)")
  endif()
  math(EXPR counted "${counted} + 1")
endforeach()
if(counted EQUAL 0)
  message(FATAL_ERROR "no work counted")
endif()
if(failed)
  message(FATAL_ERROR "over budget: ${failed}. A change that makes this work grow on purpose raises its budget in "
                      "${BUDGETS} (see the README).")
endif()
