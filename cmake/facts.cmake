# facts.cmake: the game's facts (facts.json in the build folder), written by site_gen from the
# layout table and the rules: the window and its parts, every text, the pictures. The page's build
# renders the site from them, and the tests read their places and texts from them. Not in the
# Windows build, which cannot run what it builds.
if(WIN32)
    return()
endif()
add_executable(pimbolo_site_gen ${PROJECT_SOURCE_DIR}/web/site_gen.cpp ${PROJECT_SOURCE_DIR}/web/web_texts.h)
target_include_directories(pimbolo_site_gen PRIVATE ${PROJECT_SOURCE_DIR}/web)
target_link_libraries(pimbolo_site_gen PRIVATE Pimbolo::core Pimbolo::layout Pimbolo::build_flags)
if(EMSCRIPTEN)
    # Node runs the build's own WebAssembly tools; its fetch would take their files for URLs.
    set(PIMBOLO_NODE_NO_FETCH ${PROJECT_SOURCE_DIR}/web/node-no-fetch.js CACHE INTERNAL "")
    target_link_options(pimbolo_site_gen PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
        "--pre-js=${PIMBOLO_NODE_NO_FETCH}")
endif()
set(PIMBOLO_FACTS ${CMAKE_BINARY_DIR}/facts.json)
# The boxes' title is made from the page's module file, so the facts name it.
add_custom_command(
    OUTPUT ${PIMBOLO_FACTS}
    COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:pimbolo_site_gen> ${PIMBOLO_EXECUTABLE}.wasm ${PIMBOLO_FACTS}
    DEPENDS pimbolo_site_gen
    COMMENT "Writing the game's facts from the layout and the rules")
add_custom_target(pimbolo_facts ALL DEPENDS ${PIMBOLO_FACTS})
