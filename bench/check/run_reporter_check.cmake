# The benchmarks' runner speaks the flags the library's reporters take: --benchmark_format=json or csv on the
# screen, --benchmark_out in a file, and marks a benchmark whose store reported an internal error failed in
# each. Run with -DCHECK=<reporter_check> -DBENCH=<corvane_bench> -DWORK=<folder>.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run_check out_var)
  execute_process(COMMAND ${CHECK} ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL 1)
    message(FATAL_ERROR "a run with a failed benchmark ended with ${result}, not 1 (${ARGN}):\n${output}${errors}")
  endif()
  set(${out_var} "${output}" PARENT_SCOPE)
endfunction()

# The JSON report: every benchmark in it, the trapped one marked with the store's message.
function(check_json text where)
  string(JSON count ERROR_VARIABLE fault LENGTH "${text}" benchmarks)
  if(fault)
    message(FATAL_ERROR "${where} is not a JSON report (${fault}):\n${text}")
  endif()
  if(NOT count EQUAL 2)
    message(FATAL_ERROR "${where} holds ${count} benchmarks, not 2:\n${text}")
  endif()
  foreach(i RANGE 1)
    string(JSON name GET "${text}" benchmarks ${i} name)
    string(JSON failed ERROR_VARIABLE none GET "${text}" benchmarks ${i} error_occurred)
    string(JSON why ERROR_VARIABLE none GET "${text}" benchmarks ${i} error_message)
    if(name STREQUAL "BM_TrapsAnInternalError/iterations:10")
      if(NOT failed OR NOT why MATCHES "the store reported 10 internal error\\(s\\), the first: Block index error")
        message(FATAL_ERROR "${where} does not mark ${name} failed (${failed}, \"${why}\"):\n${text}")
      endif()
    elseif(failed)
      message(FATAL_ERROR "${where} marks ${name} failed:\n${text}")
    endif()
  endforeach()
endfunction()

run_check(json --benchmark_format=json)
check_json("${json}" "The screen's --benchmark_format=json report")

run_check(csv --benchmark_format=csv)
string(REGEX MATCH "\n\"BM_TrapsAnInternalError/iterations:10\",[^\n]*,true,\"the store reported 10 internal" trapped
       "${csv}")
string(REGEX MATCH "\n\"BM_Clean/iterations:10\",[^\n]*,true," clean "${csv}")
if(NOT csv MATCHES "^name,iterations," OR NOT trapped OR clean)
  message(FATAL_ERROR "The --benchmark_format=csv report is wrong:\n${csv}")
endif()

# The file report beside the console's: both mark it.
run_check(console --benchmark_out=${WORK}/out.json --benchmark_color=false)
if(NOT console MATCHES "BM_TrapsAnInternalError/iterations:10[ ]+ERROR OCCURRED: 'the store reported 10")
  message(FATAL_ERROR "The console report does not mark the failed benchmark:\n${console}")
endif()
file(READ ${WORK}/out.json written)
check_json("${written}" "The --benchmark_out file")
run_check(console --benchmark_out=${WORK}/out.csv --benchmark_out_format=csv)
file(READ ${WORK}/out.csv written)
if(NOT written MATCHES "\n\"BM_TrapsAnInternalError/iterations:10\",[^\n]*,true,\"the store reported")
  message(FATAL_ERROR "The --benchmark_out_format=csv file does not mark the failed benchmark:\n${written}")
endif()

# The benchmarks themselves, in JSON.
execute_process(COMMAND ${BENCH} --benchmark_filter=BM_BlockDataGetUpdate --benchmark_min_time=0.01
                        --benchmark_format=json RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
string(JSON name ERROR_VARIABLE fault GET "${output}" benchmarks 0 name)
if(NOT result EQUAL 0 OR fault OR NOT name STREQUAL "BM_BlockDataGetUpdate")
  message(FATAL_ERROR "corvane_bench --benchmark_format=json did not print its JSON report (${result}, ${fault}):\n"
                      "${output}${errors}")
endif()
