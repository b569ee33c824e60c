# facts.cmake: the game's facts (PIMBOLO_FACTS, facts.json in the build folder), written by site_gen
# (web/site_gen.cpp) from the layout table and the rules when the build is configured: the window and
# its parts, every text, the stored pictures. Every build reads its picture lists from them
# (PIMBOLO_PICTURES, PIMBOLO_PICTURE_FILES, PIMBOLO_SEE_THROUGH_PICTURES: the Qt resources, the
# Windows resource script, the tests' reference pictures); the page's build renders the site from
# them, and the tests take the window's places and texts from them. A change to the layout or the
# texts configures the build again.
#
# site_gen is built with the build's own compiler and run where the build can run what it builds
# (natively, or as WebAssembly under node); a build for another system (Windows, another processor)
# runs nothing it builds, so it builds site_gen with this machine's own C++ compiler.
set(PIMBOLO_FACTS ${CMAKE_BINARY_DIR}/facts.json)
set(_facts_dir ${CMAKE_BINARY_DIR}/facts)
set(_facts_sources web/site_gen.cpp core/src/app_title.cpp core/src/display_text.cpp core/src/texts.cpp)
list(TRANSFORM _facts_sources PREPEND ${PROJECT_SOURCE_DIR}/)
set(_facts_includes ${PROJECT_SOURCE_DIR}/core/include ${PROJECT_SOURCE_DIR}/layout/include ${PROJECT_SOURCE_DIR}/web)
file(GLOB _facts_headers ${PROJECT_SOURCE_DIR}/core/include/pimbolo/*.h ${PROJECT_SOURCE_DIR}/layout/include/pimbolo/*.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${_facts_sources} ${_facts_headers} ${PROJECT_SOURCE_DIR}/web/web_texts.h)
file(MAKE_DIRECTORY ${_facts_dir})
set(_facts_made ${_facts_dir}/facts.json)
file(REMOVE ${_facts_made})
# The boxes' title is made from the page's module file, so the facts name it.
set(_facts_args ${PIMBOLO_EXECUTABLE}.wasm ${_facts_made})

if(CMAKE_CROSSCOMPILING AND NOT EMSCRIPTEN)
    find_program(PIMBOLO_HOST_CXX NAMES c++ g++ clang++ NO_CMAKE_FIND_ROOT_PATH)
    if(NOT PIMBOLO_HOST_CXX)
        message(FATAL_ERROR "the game's facts are written by a program built for this machine: it needs a C++ compiler (g++)")
    endif()
    list(TRANSFORM _facts_includes PREPEND -I OUTPUT_VARIABLE _facts_include_options)
    execute_process(
        COMMAND ${PIMBOLO_HOST_CXX} -std=c++20 -O1 ${_facts_include_options} ${_facts_sources} -o ${_facts_dir}/site_gen
        RESULT_VARIABLE _facts_failed OUTPUT_VARIABLE _facts_log ERROR_VARIABLE _facts_log)
    if(NOT _facts_failed)
        execute_process(COMMAND ${_facts_dir}/site_gen ${_facts_args}
            RESULT_VARIABLE _facts_failed OUTPUT_VARIABLE _facts_run_log ERROR_VARIABLE _facts_run_log)
        string(APPEND _facts_log "${_facts_run_log}")
    endif()
else()
    set(_facts_compile_options)
    set(_facts_link_options)
    if(EMSCRIPTEN)
        # Node runs the build's own WebAssembly tools; its fetch would take their files for URLs.
        set(PIMBOLO_NODE_NO_FETCH ${PROJECT_SOURCE_DIR}/web/node-no-fetch.js CACHE INTERNAL "")
        set(_facts_link_options -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
            "--pre-js=${PIMBOLO_NODE_NO_FETCH}")
    endif()
    # Built by try_compile and run here, not by try_run, which joins its arguments into one
    # command line and splits it again on spaces: a build folder with a space in its path would
    # reach site_gen as two arguments. Under node the program is one file, its WebAssembly inside.
    if(EMSCRIPTEN)
        list(APPEND _facts_link_options -sSINGLE_FILE=1)
    endif()
    set(_facts_program ${_facts_dir}/site_gen${CMAKE_EXECUTABLE_SUFFIX})
    try_compile(_facts_built ${_facts_dir}/build SOURCES ${_facts_sources}
        CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${_facts_includes}"
        COMPILE_DEFINITIONS ${_facts_compile_options}
        LINK_OPTIONS ${_facts_link_options}
        CXX_STANDARD 20 CXX_STANDARD_REQUIRED ON
        OUTPUT_VARIABLE _facts_log
        COPY_FILE ${_facts_program})
    set(_facts_failed 1)
    if(_facts_built)
        execute_process(COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} ${_facts_program} ${_facts_args}
            RESULT_VARIABLE _facts_failed OUTPUT_VARIABLE _facts_run_log ERROR_VARIABLE _facts_run_log)
    endif()
    string(APPEND _facts_log "${_facts_run_log}")
endif()
if(_facts_failed OR NOT EXISTS ${_facts_made})
    message(FATAL_ERROR "site_gen could not write the game's facts:\n${_facts_log}")
endif()
configure_file(${_facts_made} ${PIMBOLO_FACTS} COPYONLY)  # rewritten only when they change

# The picture lists, from the facts: the stored pictures the layout names (the icon last), and the
# ones drawn see-through, which the build makes so for the desktop front ends (see
# pimbolo_see_through_pictures), as the page's build does for the page.
file(READ ${PIMBOLO_FACTS} _facts)
foreach(_list pictures seeThroughPictures)
    set(_facts_${_list})
    string(JSON _count LENGTH "${_facts}" ${_list})
    if(_count GREATER 0)
        math(EXPR _last "${_count} - 1")
        foreach(_index RANGE ${_last})
            string(JSON _picture GET "${_facts}" ${_list} ${_index})
            list(APPEND _facts_${_list} ${_picture})
        endforeach()
    endif()
endforeach()
set(PIMBOLO_PICTURES ${_facts_pictures})
set(PIMBOLO_SEE_THROUGH_PICTURES ${_facts_seeThroughPictures})
list(TRANSFORM PIMBOLO_PICTURES PREPEND "${PROJECT_SOURCE_DIR}/pictures/" OUTPUT_VARIABLE PIMBOLO_PICTURE_FILES)
