# cpack-installed-size.cmake: run by cpack on each package it has made. Its Installed-Size would
# count the folders' own sizes on the disk it packs on, which differ from one file system to another:
# installed_size.py sets it from the package's files alone, as dpkg-gencontrol does.
foreach(_deb IN LISTS CPACK_PACKAGE_FILES)
    if(_deb MATCHES "[.]deb$")
        execute_process(COMMAND "${CPACK_PIMBOLO_PYTHON3}" -B "${CPACK_PIMBOLO_INSTALLED_SIZE}" "${_deb}"
                        RESULT_VARIABLE _failed)
        if(_failed)
            message(FATAL_ERROR "The Installed-Size of ${_deb} could not be set")
        endif()
    endif()
endforeach()
