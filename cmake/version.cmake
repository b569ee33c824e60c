# version.cmake: the game's version is the project's. The two files that repeat it by hand, the
# Debian package's changelog and the Windows program's manifest, are checked at every configure, so that no build
# carries two versions.
string(REPLACE "." "\\." _pimbolo_version_re "${PROJECT_VERSION}")
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/debian/changelog ${PROJECT_SOURCE_DIR}/win32/pimbolo.manifest)

file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog _pimbolo_changelog_head LIMIT_COUNT 1)
if(NOT _pimbolo_changelog_head MATCHES "^pimbolo \\(${_pimbolo_version_re}\\) ")
    message(FATAL_ERROR "debian/changelog starts with \"${_pimbolo_changelog_head}\": give version "
                        "${PROJECT_VERSION} its entry at the top")
endif()

file(STRINGS ${PROJECT_SOURCE_DIR}/win32/pimbolo.manifest _pimbolo_manifest_identity
     REGEX "<assemblyIdentity type=\"win32\" name=\"${PROJECT_NAME}\"")
string(STRIP "${_pimbolo_manifest_identity}" _pimbolo_manifest_identity)
if(NOT _pimbolo_manifest_identity MATCHES " version=\"${_pimbolo_version_re}\\.0\"")
    message(FATAL_ERROR "win32/pimbolo.manifest names the program as \"${_pimbolo_manifest_identity}\": "
                        "give it version=\"${PROJECT_VERSION}.0\"")
endif()
