# toolchain-linux-cross.cmake: what the ARM toolchain files share. Cross-building the game for
# another Debian architecture with Debian's cross compilers (crossbuild-essential-ARCH) and that
# architecture's multiarch Qt (qt6-base-dev:ARCH), which lives beside this machine's own in
# /usr/lib/TRIPLET. The including file sets PIMBOLO_CROSS_TRIPLET (the GNU triplet),
# PIMBOLO_CROSS_PROCESSOR, PIMBOLO_DEB_ARCH (Debian's name for the architecture) and
# PIMBOLO_CROSS_QEMU (the user-mode emulator that runs its programs here).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${PIMBOLO_CROSS_PROCESSOR})
set(CMAKE_C_COMPILER ${PIMBOLO_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${PIMBOLO_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${PIMBOLO_CROSS_TRIPLET})
# The package's architecture, which the package checks read (tests/package).
set(PIMBOLO_DEB_ARCH ${PIMBOLO_DEB_ARCH} CACHE STRING "Debian's name of the architecture built for")

# Qt's tools (moc, uic, rcc) are this machine's own, found through the Qt of this machine's architecture.
set(QT_HOST_PATH /usr CACHE PATH "Where this machine's Qt tools are")
if(NOT QT_HOST_PATH_CMAKE_DIR)
    execute_process(COMMAND dpkg-architecture -qDEB_BUILD_MULTIARCH
        OUTPUT_VARIABLE _pimbolo_build_multiarch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT _pimbolo_build_multiarch)
        set(_pimbolo_build_multiarch ${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu)
    endif()
    set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${_pimbolo_build_multiarch}/cmake CACHE PATH "This machine's Qt CMake files")
endif()

# ctest runs the programs under the emulator. Without it the tests cannot run here, and say so.
find_program(PIMBOLO_CROSS_EMULATOR ${PIMBOLO_CROSS_QEMU} PATHS /usr/bin)
if(PIMBOLO_CROSS_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${PIMBOLO_CROSS_EMULATOR})
endif()
