# Cross-building the game for 32-bit ARM with hardware floating point (Debian's armhf) on another
# Debian machine; its tests run under qemu-user-static.
set(PIMBOLO_CROSS_TRIPLET arm-linux-gnueabihf)
set(PIMBOLO_CROSS_PROCESSOR armv7l)
set(PIMBOLO_DEB_ARCH armhf)
set(PIMBOLO_CROSS_QEMU qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-linux-cross.cmake)
