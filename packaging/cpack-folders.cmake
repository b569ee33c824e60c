# cpack-folders.cmake: run by cpack on the staged files before it packs them. The install makes the
# folders with the packer's umask: under umask 077, /usr/share/doc/pimbolo and the icon folders
# would be installed unreadable for everyone but root. They get the usual mode instead.
file(GLOB_RECURSE _pimbolo_staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(_path IN LISTS _pimbolo_staged)
    if(IS_DIRECTORY "${_path}" AND NOT IS_SYMLINK "${_path}")
        file(CHMOD "${_path}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
             WORLD_READ WORLD_EXECUTE)
    endif()
endforeach()
