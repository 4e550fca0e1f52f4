# Linux arm64 with Zig's clang and libc++ against glibc 2.36 (that of Debian 12): the Windows arm64
# DLL's compiler and runtime on a system qemu-aarch64 runs, for the suite.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(JQX_ZIG_TARGET aarch64-linux-gnu.2.36)
include(${CMAKE_CURRENT_LIST_DIR}/../zig/toolchain.cmake)
find_program(JQX_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static)
if(JQX_QEMU_AARCH64)
  # The programs' loader and C library: those of Debian's aarch64 cross C
  # library (libc6-arm64-cross), which is glibc 2.36.
  set(JQX_TARGET_PREFIX /usr/aarch64-linux-gnu CACHE PATH "The arm64 C library's prefix")
  set(CMAKE_CROSSCOMPILING_EMULATOR ${JQX_QEMU_AARCH64} -L ${JQX_TARGET_PREFIX}
    -E LD_LIBRARY_PATH=${JQX_TARGET_PREFIX}/lib)
endif()
set(JQX_TARGET_GCONV_DIRS /usr/aarch64-linux-gnu/lib/gconv /usr/lib/aarch64-linux-gnu/gconv)
