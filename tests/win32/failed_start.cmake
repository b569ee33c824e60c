# failed_start.cmake: runs Pimbolo.exe with no display (DISPLAY_KIND none) or a display nobody
# serves (dead) and expects one line on the error output, status 1, and no hang.
if(DISPLAY_KIND STREQUAL "none")
    set(_display --unset=DISPLAY)
else()
    set(_display DISPLAY=:65000)  # no X server listens there
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${_display} ${EMULATOR} ${PROGRAM}
    TIMEOUT 60 RESULT_VARIABLE status ERROR_VARIABLE errors OUTPUT_QUIET)
string(REGEX MATCH "Pimbolo: cannot create the game window[^\n]*" line "${errors}")
if(NOT status STREQUAL "1" OR NOT line)
    message(FATAL_ERROR "expected status 1 and the reason, got status '${status}' and:\n${errors}")
endif()
message(STATUS "status 1: ${line}")
