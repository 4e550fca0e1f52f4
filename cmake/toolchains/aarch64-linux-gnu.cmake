# Linux arm64 from an x86-64 Debian machine: Debian's aarch64 cross compiler
# (g++-aarch64-linux-gnu), its C library under /usr/aarch64-linux-gnu, and
# the programs run under qemu-aarch64 with that prefix as their root for
# the loader and the libraries. Multiarch arm64 packages (/usr/lib/aarch64-
# linux-gnu) are found as well.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(JQX_TARGET_TRIPLE aarch64-linux-gnu)
set(JQX_TARGET_PREFIX /usr/${JQX_TARGET_TRIPLE} CACHE PATH "The cross C library's prefix")

set(CMAKE_C_COMPILER ${JQX_TARGET_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${JQX_TARGET_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${JQX_TARGET_TRIPLE})

# Libraries, headers and packages of the target only; programs of this machine.
set(CMAKE_FIND_ROOT_PATH ${JQX_TARGET_PREFIX} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The loader and the C library must come from the same build. The loader is
# the cross one; without a library path it would take the libraries this
# machine's ld.so.cache lists, which are the multiarch arm64 ones when
# libc6:arm64 is installed, of another release: then fork() never returns in
# the child (death tests hang).
find_program(JQX_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static)
if(JQX_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${JQX_QEMU_AARCH64} -L ${JQX_TARGET_PREFIX}
    -E LD_LIBRARY_PATH=${JQX_TARGET_PREFIX}/lib)
endif()

# Where iconv's converters of the target's C library may be: the cross C
# library ships none, the multiarch one (libc6:arm64) keeps them here.
set(JQX_TARGET_GCONV_DIRS ${JQX_TARGET_PREFIX}/lib/gconv /usr/lib/${JQX_TARGET_TRIPLE}/gconv)
