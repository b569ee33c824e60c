# msi.cmake: builds the Windows installer with wixl, the same bytes from the same files.
#   cmake -DWIXL= -DMSIBUILD= -DFAKETIME= -DWXS= -DFILES= -DOUTPUT= -DSUBJECT= -DAUTHOR=
#         -DPACKAGE_CODE= -P msi.cmake
# wixl reads its files from a stage beside the .wxs file. wixl gives every installer a random
# package code and stamps it, and the cabinet inside it, with the current time: the package code is
# set afterwards, the files' times are fixed, and with SOURCE_DATE_EPOCH set both tools run with
# their clock at that time (the cabinet keeps local times, so in UTC).
cmake_minimum_required(VERSION 3.25)
get_filename_component(_dir ${WXS} DIRECTORY)
set(_stage ${_dir}/stage)
file(REMOVE_RECURSE ${_stage})
file(MAKE_DIRECTORY ${_stage})
file(COPY ${FILES} DESTINATION ${_stage})

set(_clock)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    if(NOT FAKETIME)
        message(FATAL_ERROR "an installer built for SOURCE_DATE_EPOCH needs faketime (apt-get install faketime)")
    endif()
    set(_epoch $ENV{SOURCE_DATE_EPOCH})
    string(TIMESTAMP _when "%Y-%m-%d %H:%M:%S" UTC)  # SOURCE_DATE_EPOCH's time, read by CMake itself
    set(_clock ${FAKETIME} -f "@${_when}")
    file(GLOB _staged ${_stage}/*)
    foreach(_file ${_staged})
        execute_process(COMMAND touch -d "@${_epoch}" ${_file} COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
endif()

file(REMOVE ${OUTPUT})
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${_clock} ${WIXL} --arch x64 --output ${OUTPUT} ${WXS}
    WORKING_DIRECTORY ${_dir} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${_clock} ${MSIBUILD} ${OUTPUT}
                        -s ${SUBJECT} ${AUTHOR} "x64;1033" "{${PACKAGE_CODE}}"
    COMMAND_ERROR_IS_FATAL ANY)
