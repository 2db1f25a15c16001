# Runs one fuzz target for SECONDS over a scratch corpus seeded from SEEDS, and writes the
# figures of the run (executions, executions per second, edges covered) to WORK/summary.txt.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus)
file(GLOB seeds ${SEEDS}/*)
if(seeds)
  file(COPY ${seeds} DESTINATION ${WORK}/corpus)
endif()

set(ENV{LSAN_OPTIONS} "suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp")
execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -print_final_stats=1 -timeout=30
          -rss_limit_mb=2048 -artifact_prefix=${WORK}/ ${WORK}/corpus
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
file(WRITE ${WORK}/log.txt "${output}")

get_filename_component(name ${FUZZER} NAME)
string(REGEX MATCH "#[0-9]+[ \t]+DONE[^\n]*" done "${output}")
string(REGEX MATCH "stat::number_of_executed_units: +[0-9]+" units "${output}")
string(REGEX MATCH "stat::average_exec_per_sec: +[0-9]+" speed "${output}")
string(REGEX MATCH "stat::peak_rss_mb: +[0-9]+" rss "${output}")
set(summary "${name}: ${done}\n  ${units}\n  ${speed}\n  ${rss}\n")
file(WRITE ${WORK}/summary.txt "${summary}")
message("${summary}")

if(NOT result EQUAL 0)
  message("${output}")
  message(FATAL_ERROR "${name} failed (exit ${result}); the input that broke it is in ${WORK}")
endif()
