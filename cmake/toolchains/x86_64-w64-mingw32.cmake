# Windows x86-64 with Debian's mingw-w64 (g++-mingw-w64-x86-64), the posix
# threads variant: std::thread and std::mutex need it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(JQX_MINGW_PREFIX x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${JQX_MINGW_PREFIX}-gcc-posix ${JQX_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${JQX_MINGW_PREFIX}-g++-posix ${JQX_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${JQX_MINGW_PREFIX}-windres)
find_program(CMAKE_OBJDUMP NAMES ${JQX_MINGW_PREFIX}-objdump)
find_program(CMAKE_STRIP NAMES ${JQX_MINGW_PREFIX}-strip)

set(CMAKE_FIND_ROOT_PATH /usr/${JQX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs built here run under wine, in a prefix inside the build tree that
# keeps the user's ~/.wine out of it.
find_program(JQX_WINE NAMES wine wine64)
if(JQX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../../tools/wine/run.sh
      ${CMAKE_BINARY_DIR}/wine)
endif()

# Programs link their runtimes in as well, so wine needs no DLL of the
# toolchain's beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
