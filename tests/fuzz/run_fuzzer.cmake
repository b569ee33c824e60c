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
# The same run every time: the seed fixes libFuzzer's choices, but the stack depths and compared
# values it learns from are addresses, so the addresses must be the same each run too (setarch -R:
# no address-space randomisation); and the folder is never read again meanwhile (-reload=0), which
# would add its files back at whatever moment a second has passed.
set(_same_addresses)
find_program(_setarch setarch)
if(_setarch)
    execute_process(COMMAND "${_setarch}" -R true RESULT_VARIABLE _works OUTPUT_QUIET ERROR_QUIET)
    if(_works EQUAL 0)
        set(_same_addresses "${_setarch}" -R)
    endif()
endif()
if(NOT _same_addresses)
    message(WARNING "setarch -R does not run here: the new inputs may differ from run to run")
endif()
execute_process(
    COMMAND ${_same_addresses} "${FUZZER}" -seed=${SEED} -runs=${RUNS} -reload=0 -max_len=512 -timeout=10
            -print_final_stats=1 "-artifact_prefix=${WORK}/" "${WORK}/corpus"
    WORKING_DIRECTORY "${WORK}"
    RESULT_VARIABLE _status)
if(NOT _status EQUAL 0)
    file(GLOB _found "${WORK}/crash-*" "${WORK}/timeout-*" "${WORK}/leak-*" "${WORK}/oom-*")
    message(FATAL_ERROR "the fuzzer failed (${_status}); its input: ${_found}")
endif()
