# compare_pictures.cmake: runs the picture generator into a scratch folder and compares every stored
# picture with what it wrote, byte for byte.
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
execute_process(COMMAND "${GENERATOR}" "${SCRATCH}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "make_pictures failed: ${status}")
endif()
foreach(picture IN LISTS PICTURES)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${STORED}/${picture}" "${SCRATCH}/${picture}"
                    RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
        message(FATAL_ERROR "pictures/${picture} is not what tools/make_pictures writes")
    endif()
    message(STATUS "${picture}: as generated")
endforeach()
file(REMOVE_RECURSE "${SCRATCH}")
