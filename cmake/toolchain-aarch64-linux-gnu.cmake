# Cross-building the game for 64-bit ARM (Debian's arm64) on another Debian machine; its tests run
# under qemu-user-static.
set(PIMBOLO_CROSS_TRIPLET aarch64-linux-gnu)
set(PIMBOLO_CROSS_PROCESSOR aarch64)
set(PIMBOLO_DEB_ARCH arm64)
set(PIMBOLO_CROSS_QEMU qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-linux-cross.cmake)
