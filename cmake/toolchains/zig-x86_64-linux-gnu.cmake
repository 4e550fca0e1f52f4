# Linux x86-64 with Zig's clang and libc++ (the Mac libraries' compiler and
# C++ runtime), against this machine's glibc (2.36): a native build with another compiler, so
# the whole suite runs here as it is.
set(JQX_ZIG_TARGET x86_64-linux-gnu.2.36)
include(${CMAKE_CURRENT_LIST_DIR}/../zig/toolchain.cmake)
