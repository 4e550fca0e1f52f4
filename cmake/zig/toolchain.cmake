# Zig's clang and C++ runtime (libc++, libc++abi) for JQX_ZIG_TARGET, set by
# the toolchain file that includes this one (cmake/toolchains/zig-*.cmake):
# the compiler of the Mac libraries, here for the targets a machine of ours
# runs or emulates. The pinned Zig of cmake/zig/zig.sh, called through
# wrappers that name the target and its cache folder.
set(JQX_ZIG ON)
execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/zig.sh OUTPUT_VARIABLE JQX_ZIG_PROGRAM
  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/zig.sh --home OUTPUT_VARIABLE JQX_ZIG_HOME
  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(JQX_ZIG_CACHE ${JQX_ZIG_HOME}/cache/${JQX_ZIG_TARGET})

# One pair of wrappers per target, in Zig's folder, replaced whole (builds of
# other folders may read them at the same time).
set(wrappers ${JQX_ZIG_HOME}/wrappers/${JQX_ZIG_TARGET})
foreach(lang cc c++)
  string(CONCAT text "#!/bin/sh\n# Zig's ${lang} for ${JQX_ZIG_TARGET} (cmake/zig/toolchain.cmake).\n"
    "ZIG_GLOBAL_CACHE_DIR='${JQX_ZIG_CACHE}' ZIG_LOCAL_CACHE_DIR='${JQX_ZIG_CACHE}' "
    "exec '${JQX_ZIG_PROGRAM}' ${lang} -target ${JQX_ZIG_TARGET} \"$@\"\n")
  set(wrapper ${wrappers}/${lang})
  if(EXISTS ${wrapper})
    file(READ ${wrapper} old)
  else()
    set(old "")
  endif()
  if(NOT old STREQUAL text)
    string(RANDOM LENGTH 8 tag)
    file(WRITE ${wrapper}.${tag} "${text}")
    file(CHMOD ${wrapper}.${tag} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
      GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    file(RENAME ${wrapper}.${tag} ${wrapper})
  endif()
endforeach()
set(CMAKE_C_COMPILER ${wrappers}/cc)
set(CMAKE_CXX_COMPILER ${wrappers}/c++)
find_program(CMAKE_AR NAMES llvm-ar-19 REQUIRED)
find_program(CMAKE_RANLIB NAMES llvm-ranlib-19 REQUIRED)
find_program(CMAKE_STRIP NAMES llvm-strip-19 REQUIRED)
find_program(CMAKE_OBJCOPY NAMES llvm-objcopy-19 REQUIRED)

# Nothing of this machine's libraries, headers or packages: they are built
# for its own compiler and C++ runtime (GoogleTest is built from its sources),
# and Zig does not search its headers. So no pkg-config either, and no
# reference page (md4c): the suite's other checks of the pages still run.
set(CMAKE_DISABLE_FIND_PACKAGE_PkgConfig ON)
set(CMAKE_FIND_ROOT_PATH ${JQX_ZIG_HOME}/package/lib/libc)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# zlib (the package reader of the tools) is C, so this machine's archive of
# it links into Zig's programs as it is: Debian's static library for the
# target's processor, and its two headers alone in a folder of their own, so
# that no other header of this machine comes before Zig's.
if(JQX_ZIG_TARGET MATCHES "^(x86_64|aarch64)-linux")
  set(jqx_zlib_arch ${CMAKE_MATCH_1}-linux-gnu)
  set(jqx_zlib_include ${CMAKE_BINARY_DIR}/zlib-headers)
  if(EXISTS /usr/include/zlib.h AND EXISTS /usr/lib/${jqx_zlib_arch}/libz.a)
    file(COPY /usr/include/zlib.h /usr/include/zconf.h DESTINATION ${jqx_zlib_include})
    set(ZLIB_INCLUDE_DIR ${jqx_zlib_include} CACHE PATH "zlib's headers, alone")
    set(ZLIB_LIBRARY /usr/lib/${jqx_zlib_arch}/libz.a CACHE FILEPATH "zlib for ${jqx_zlib_arch}")
  endif()
endif()
