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

# Programs built here run under wine; a prefix of the build tree's own keeps
# the user's ~/.wine out of it.
find_program(JQX_WINE NAMES wine64 wine)
if(JQX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../../tools/wine_run.sh)
endif()
