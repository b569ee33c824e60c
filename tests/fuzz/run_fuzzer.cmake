# run_fuzzer.cmake: the fuzzer's test. The stored inputs (CORPUS) are copied into a fresh folder
# of the build tree (WORK), which libFuzzer may add to; it replays them all, then plays new inputs
# from SEED until RUNS inputs in all have been played. Any crash, sanitizer report or broken
# invariant fails the test, with its input saved in WORK for a replay:
#   seam_fuzzer WORK/crash-...   (PIMBOLO_FUZZ_TRACE=1 prints each event it plays)
foreach(_name IN ITEMS FUZZER CORPUS WORK SEED RUNS)
    if(NOT DEFINED ${_name})
        message(FATAL_ERROR "run_fuzzer.cmake needs -D${_name}=...")
    endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/corpus")
file(GLOB _stored "${CORPUS}/*")
list(LENGTH _stored _count)
if(_count EQUAL 0)
    message(FATAL_ERROR "no stored inputs in ${CORPUS}")
endif()
file(COPY ${_stored} DESTINATION "${WORK}/corpus")
message(STATUS "${_count} stored inputs, then new ones from seed ${SEED}, ${RUNS} runs in all")
execute_process(
    COMMAND "${FUZZER}" -seed=${SEED} -runs=${RUNS} -max_len=512 -timeout=10 -print_final_stats=1
            "-artifact_prefix=${WORK}/" "${WORK}/corpus"
    WORKING_DIRECTORY "${WORK}"
    RESULT_VARIABLE _status)
if(NOT _status EQUAL 0)
    file(GLOB _found "${WORK}/crash-*" "${WORK}/timeout-*" "${WORK}/leak-*" "${WORK}/oom-*")
    message(FATAL_ERROR "the fuzzer failed (${_status}); its input: ${_found}")
endif()
