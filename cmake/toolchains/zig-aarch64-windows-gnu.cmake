# Windows arm64 with Zig's clang, its MinGW-w64 C library and libc++: the
# package's Windows arm64 DLL (Debian's mingw-w64 has no arm64).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ARM64)
set(JQX_ZIG_TARGET aarch64-windows-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/../zig/toolchain.cmake)
