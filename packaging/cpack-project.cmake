# cpack-project.cmake: read by cpack for each package it makes; stops a .deb that would come out wrong.
if(CPACK_GENERATOR STREQUAL "DEB")
    # Without dpkg-shlibdeps cpack only warns and writes a package with no Depends at all, which
    # installs on a machine without Qt and then cannot start; it needs `file` to find the programs.
    cmake_policy(PUSH)
    cmake_policy(SET CMP0109 NEW)  # a program must be executable to count as found
    find_program(_pimbolo_shlibdeps dpkg-shlibdeps)
    find_program(_pimbolo_file file)
    cmake_policy(POP)
    set(_pimbolo_missing)
    if(NOT _pimbolo_shlibdeps)
        list(APPEND _pimbolo_missing "dpkg-shlibdeps (Debian package dpkg-dev)")
    endif()
    if(NOT _pimbolo_file)
        list(APPEND _pimbolo_missing "file (Debian package file)")
    endif()
    if(_pimbolo_missing)
        list(JOIN _pimbolo_missing " and " _pimbolo_missing)
        message(FATAL_ERROR "A .deb of Pimbolo needs ${_pimbolo_missing} to work out its "
                            "dependencies. Install them (apt-get install dpkg-dev file) and run cpack again.")
    endif()
    if(NOT CPACK_STRIP_FILES)
        message(FATAL_ERROR "A .deb of Pimbolo ships a stripped program: keep CPACK_STRIP_FILES on.")
    endif()
endif()
