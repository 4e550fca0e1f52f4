# Linux x86-64 with Zig's clang and libc++ (the Mac libraries' compiler and
# C++ runtime), against glibc 2.28: the whole suite runs natively.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(JQX_ZIG_TARGET x86_64-linux-gnu.2.28)
include(${CMAKE_CURRENT_LIST_DIR}/../zig/toolchain.cmake)
