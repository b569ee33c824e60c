# pictures.cmake: the see-through pictures as the desktop front ends draw them.

# pimbolo_see_through_pictures(OUT DIR): each picture the layout lists as see-through
# (PIMBOLO_SEE_THROUGH_PICTURES) made from its stored bitmap by the game's picture step
# (tools/pictures.py, with Pillow) into DIR, under its stored name, as a 32-bit bitmap whose alpha
# says where the window shows through. OUT gets the files made. The page's build makes its pictures
# with the same step, so the see-through colour is worked out in one place.
function(pimbolo_see_through_pictures out dir)
    execute_process(COMMAND ${PIMBOLO_PYTHON3} -c "import PIL" RESULT_VARIABLE _pillow_missing OUTPUT_QUIET ERROR_QUIET)
    if(_pillow_missing)
        message(FATAL_ERROR "the see-through pictures need python3 with Pillow (python3-pil)")
    endif()
    set(_made)
    foreach(_picture IN LISTS PIMBOLO_SEE_THROUGH_PICTURES)
        set(_source ${PROJECT_SOURCE_DIR}/pictures/${_picture})
        add_custom_command(OUTPUT ${dir}/${_picture}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
            COMMAND ${PIMBOLO_PYTHON3} ${PROJECT_SOURCE_DIR}/tools/pictures.py bmp ${_source} ${dir}/${_picture} transparent
            DEPENDS ${_source} ${PROJECT_SOURCE_DIR}/tools/pictures.py
            COMMENT "Making ${_picture} see-through"
            VERBATIM)
        list(APPEND _made ${dir}/${_picture})
    endforeach()
    set(${out} ${_made} PARENT_SCOPE)
endfunction()

# pimbolo_icon_pictures(OUT ICON DIR PIXELS...): the window's icon, as the game's facts name it,
# made by the game's picture step into DIR as a PNG for each size in PIXELS, each a whole multiple
# of the stored icon's, its pixels kept crisp: NAME-PIXELS.png for the stored NAME.ico. OUT gets the
# files made, ICON the stored icon's name.
function(pimbolo_icon_pictures out icon dir)
    file(READ ${PIMBOLO_FACTS} _facts)
    string(JSON _icon GET "${_facts}" form icon)
    string(REGEX REPLACE "[.][^.]*$" "" _stem ${_icon})
    set(_source ${PROJECT_SOURCE_DIR}/pictures/${_icon})
    set(_made)
    foreach(_pixels IN LISTS ARGN)
        set(_png ${dir}/${_stem}-${_pixels}.png)
        add_custom_command(OUTPUT ${_png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
            COMMAND ${PIMBOLO_PYTHON3} ${PROJECT_SOURCE_DIR}/tools/pictures.py icon ${_source} ${_png} ${_pixels}
            DEPENDS ${_source} ${PROJECT_SOURCE_DIR}/tools/pictures.py
            COMMENT "Making the icon at ${_pixels}x${_pixels}"
            VERBATIM)
        list(APPEND _made ${_png})
    endforeach()
    set(${out} ${_made} PARENT_SCOPE)
    set(${icon} ${_icon} PARENT_SCOPE)
endfunction()
