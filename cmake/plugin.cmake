# The plugin library (shared, and static for tests of internal helpers) and its package.

# No multiply and add fused into one rounding where the source rounds twice,
# in the plugin and in everything built after it here (the tests' plain
# rules, the benchmarks' anchors, the fuzzers' references): GCC and clang
# fuse by default where the processor has the instruction, as every arm64
# has, and each fuses other expressions. So every compiler gives the bits the
# source says, the same on every platform.
add_compile_options(-ffp-contract=off)
file(GLOB JQX_PLUGIN_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/plugin/*.cpp
  ${PROJECT_SOURCE_DIR}/frame/*.cpp
  ${PROJECT_SOURCE_DIR}/simd/*.cpp
  ${PROJECT_SOURCE_DIR}/extensions/*/*.cpp
  ${PROJECT_SOURCE_DIR}/classes/*.cpp)
# Each family's per-ISA entry files: the x86 ones on x86-64, the NEON ones on
# arm64 (each architecture's compiler has its own intrinsics).
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|amd64")
  list(FILTER JQX_PLUGIN_SOURCES EXCLUDE REGEX "_neon\\.cpp$")
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "aarch64|arm64|ARM64")
  list(FILTER JQX_PLUGIN_SOURCES EXCLUDE REGEX "_x86\\.cpp$")
else()
  message(FATAL_ERROR "no kernels for processor ${CMAKE_SYSTEM_PROCESSOR}")
endif()
# The system log: NSLog (found at run time) on macOS, the debug output stream
# on Windows, standard error elsewhere.
if(APPLE)
  list(FILTER JQX_PLUGIN_SOURCES EXCLUDE REGEX "log_(stderr|windows)\\.cpp$")
elseif(WIN32)
  # The DLL takes its own (below); the static library for the helpers' tests
  # writes to standard error, where those tests read the lines.
  list(FILTER JQX_PLUGIN_SOURCES EXCLUDE REGEX "log_(stderr|windows|apple)\\.cpp$")
else()
  list(FILTER JQX_PLUGIN_SOURCES EXCLUDE REGEX "log_(windows|apple)\\.cpp$")
endif()
# Only the shipped shared library takes it (below).
list(FILTER JQX_PLUGIN_SOURCES EXCLUDE REGEX "glibc_floor\\.cpp$")

if(WIN32)
  # The few POSIX headers the tools and tests use, over Win32 (host/win32/).
  include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/host/win32)
endif()

add_library(jqx_plugin_objects OBJECT ${JQX_PLUGIN_SOURCES})
target_compile_features(jqx_plugin_objects PUBLIC cxx_std_17)
set_target_properties(jqx_plugin_objects PROPERTIES
  CXX_STANDARD 17 CXX_STANDARD_REQUIRED ON CXX_EXTENSIONS OFF
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_include_directories(jqx_plugin_objects PUBLIC ${PROJECT_SOURCE_DIR})
# On Linux the C library's functions (memmove, memset, memcpy) are called
# through their GOT entries rather than the PLT's stubs: one jump less on
# every short copy and fill.
target_compile_options(jqx_plugin_objects PRIVATE ${JQX_WARNINGS} -Wconversion -Wno-sign-conversion
  $<$<CXX_COMPILER_ID:GNU>:-falign-loops=64>
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<PLATFORM_ID:Linux>>:-fno-plt>)

add_library(MemoryBlockJQX SHARED $<TARGET_OBJECTS:jqx_plugin_objects>)
set_target_properties(MemoryBlockJQX PROPERTIES CXX_VISIBILITY_PRESET hidden)
if(APPLE)
  target_link_options(MemoryBlockJQX PRIVATE -Wl,-exported_symbol,_REALPluginMain)
elseif(WIN32)
  # MemoryBlockJQX.dll, exporting the entry point alone (a PE export table
  # knows nothing of visibility), with the C and C++ runtimes linked in so that
  # it needs nothing but the system's DLLs.
  target_sources(MemoryBlockJQX PRIVATE ${PROJECT_SOURCE_DIR}/plugin/exports.def
    ${PROJECT_SOURCE_DIR}/frame/log_windows.cpp)
  target_include_directories(MemoryBlockJQX PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(MemoryBlockJQX PRIVATE ${JQX_WARNINGS})
  if(JQX_ZIG)
    # Zig links libc++, libc++abi and libunwind in by itself, but its
    # libunwind marks its entry points for export (as a DLL of its own would
    # offer them). Here the three archives are named instead, the unwinder
    # from a copy without those marks, so that REALPluginMain stays the only
    # export. A one-line C++ library makes Zig build them, optimized, into a
    # cache of their own in its fixed folder (cmake/zig/toolchain.cmake). The
    # link time Zig writes is cleared when the library is stripped (below).
    set(probe ${JQX_ZIG_HOME}/runtime/${JQX_ZIG_TARGET})
    file(MAKE_DIRECTORY ${probe})
    if(NOT EXISTS ${probe}/probe.cpp)
      file(WRITE ${probe}/probe.cpp "int jqx_probe() { return 0; }\n")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ZIG_GLOBAL_CACHE_DIR=${probe}/cache
      ZIG_LOCAL_CACHE_DIR=${probe}/cache ${JQX_ZIG_PROGRAM} c++ -target ${JQX_ZIG_TARGET}
      -O2 -g0 -shared probe.cpp -o probe.dll
      WORKING_DIRECTORY ${probe} OUTPUT_QUIET ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
    set(runtime "")
    foreach(archive c++ c++abi unwind)
      file(GLOB_RECURSE found ${probe}/cache/o/*/${archive}.lib)
      list(LENGTH found n)
      if(NOT n EQUAL 1)
        message(FATAL_ERROR "not one ${archive}.lib in ${probe}/cache: ${found}")
      endif()
      list(APPEND runtime ${found})
    endforeach()
    list(POP_BACK runtime unwinder)
    set(hidden ${PROJECT_BINARY_DIR}/zig-runtime/unwind.a)
    file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/zig-runtime)
    # Made again only when Zig's archive changed: the DLL is not linked anew
    # at each configure.
    if(NOT EXISTS ${hidden} OR ${unwinder} IS_NEWER_THAN ${hidden})
      execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.drectve ${unwinder} ${hidden}
        COMMAND_ERROR_IS_FATAL ANY)
    endif()
    # -s: no PDB, whose GUID (new at each link) the DLL would name.
    target_link_options(MemoryBlockJQX PRIVATE -nostdlib++ -s)
    target_link_libraries(MemoryBlockJQX PRIVATE ${runtime} ${hidden})
  else()
    # No link time in the header: two builds give the same bytes.
    target_link_options(MemoryBlockJQX PRIVATE -static -static-libgcc -static-libstdc++
      -Wl,--no-undefined -Wl,--no-insert-timestamp)
  endif()
elseif(UNIX)
  target_link_options(MemoryBlockJQX PRIVATE
    -Wl,--version-script=${PROJECT_SOURCE_DIR}/plugin/exports.map)
  if(NOT JQX_FUZZ)
    # Under the fuzzer the coverage hooks come from the executable.
    target_link_options(MemoryBlockJQX PRIVATE -Wl,--no-undefined)
  endif()
  # The C++ runtime linked in, needing glibc 2.28 at most (what would need a
  # newer one is settled in frame/glibc_floor.cpp), and the unwinder from the
  # system's libgcc_s, which every glibc system has (the static one binds to
  # glibc's newest thread and object lookup entries). Not with the
  # sanitizers, whose runtimes replace the allocator and must see every
  # allocation. Zig links its libc++ in by itself, against the glibc
  # version its target names.
  if(NOT JQX_FUZZ AND NOT JQX_COVERAGE AND NOT JQX_ZIG AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    target_sources(MemoryBlockJQX PRIVATE ${PROJECT_SOURCE_DIR}/frame/glibc_floor.cpp)
    target_link_options(MemoryBlockJQX PRIVATE -static-libstdc++ -Wl,--wrap=log)
  endif()
endif()
# musl's mathematics functions, which the Windows library calls (frame/maths.h);
# elsewhere nothing takes them from the archive.
target_link_libraries(MemoryBlockJQX PRIVATE jqx_musl_math m)

# The same sources as a static library, for tests of internal helpers.
add_library(jqx_plugin_static STATIC $<TARGET_OBJECTS:jqx_plugin_objects>)
target_include_directories(jqx_plugin_static PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(jqx_plugin_static PUBLIC jqx_musl_math m)
if(WIN32)
  target_sources(jqx_plugin_static PRIVATE ${PROJECT_SOURCE_DIR}/frame/log_stderr.cpp)
endif()

# ---------------------------------------------------------------- package
if(APPLE)
  if(CMAKE_OSX_ARCHITECTURES MATCHES ";")
    set(JQX_PLATFORM_DIR "Mac Universal")
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "arm64|aarch64")
    set(JQX_PLATFORM_DIR "Mac arm64")
  else()
    set(JQX_PLATFORM_DIR "Mac x86-64")
  endif()
elseif(WIN32 AND CMAKE_SYSTEM_PROCESSOR MATCHES "ARM64|aarch64")
  set(JQX_PLATFORM_DIR "Windows arm64")
elseif(WIN32)
  set(JQX_PLATFORM_DIR "Windows x86-64")
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "aarch64|arm64")
  set(JQX_PLATFORM_DIR "Linux arm64")
else()
  set(JQX_PLATFORM_DIR "Linux x86-64")
endif()
# The platforms' table (cmake/platforms.txt): this platform's line names the
# library's file, and "all" below is every way of building another line.
set(JQX_PLATFORMS_FILE ${PROJECT_SOURCE_DIR}/cmake/platforms.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${JQX_PLATFORMS_FILE})
file(STRINGS ${JQX_PLATFORMS_FILE} JQX_PLATFORM_LINES REGEX "^[^#]")
set(JQX_PLATFORM_BUILDERS "")
set(JQX_MAC_FOLDERS "")
unset(JQX_LIBRARY_NAME)
foreach(line ${JQX_PLATFORM_LINES})
  string(REPLACE " | " ";" fields "${line}")
  list(GET fields 0 folder)
  list(GET fields 1 library)
  list(GET fields 2 builder)
  list(GET fields 5 minimum)
  if(folder STREQUAL JQX_PLATFORM_DIR)
    set(JQX_LIBRARY_NAME ${library})
  endif()
  if(builder STREQUAL "macos")
    string(REPLACE "macOS " "" minimum "${minimum}")
    list(APPEND JQX_MAC_FOLDERS "${folder}=${minimum}")
  endif()
  if(NOT builder STREQUAL "native")
    list(APPEND JQX_PLATFORM_BUILDERS ${builder})
  endif()
endforeach()
list(REMOVE_DUPLICATES JQX_PLATFORM_BUILDERS)
if(NOT DEFINED JQX_LIBRARY_NAME)
  message(FATAL_ERROR "${JQX_PLATFORM_DIR} is not a folder of cmake/platforms.txt")
endif()
set_target_properties(MemoryBlockJQX PROPERTIES PREFIX "" SUFFIX "" OUTPUT_NAME ${JQX_LIBRARY_NAME})

set(JQX_PACKAGE ${PROJECT_BINARY_DIR}/MemoryBlockJQX.xojo_plugin)
set(JQX_PACKAGE_PREFIX "MemoryBlockJQX/Build Resources")

# The library as shipped: stripped, in its platform folder below stripped/.
# The build's own library keeps its symbols for the tests and debuggers.
set(JQX_STRIPPED_DIR ${PROJECT_BINARY_DIR}/stripped)
set(JQX_STRIPPED "${JQX_STRIPPED_DIR}/${JQX_PLATFORM_DIR}/$<TARGET_FILE_NAME:MemoryBlockJQX>")
if(APPLE)
  set(JQX_STRIP_OPTIONS -x)
else()
  set(JQX_STRIP_OPTIONS --strip-all)
endif()
set(JQX_CLEAR_LINK_TIME ${CMAKE_COMMAND} -E true)
if(WIN32 AND JQX_ZIG)
  set(JQX_CLEAR_LINK_TIME python3 ${PROJECT_SOURCE_DIR}/tools/pe_clear_time.py "${JQX_STRIPPED}")
endif()
if(NOT CMAKE_STRIP)
  message(FATAL_ERROR "no strip program found for the shipped library")
endif()
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/stripped.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${JQX_STRIPPED_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory "${JQX_STRIPPED_DIR}/${JQX_PLATFORM_DIR}"
  # strip writes the time into a PE header, unless told a fixed one.
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0
          ${CMAKE_STRIP} ${JQX_STRIP_OPTIONS} -o "${JQX_STRIPPED}" $<TARGET_FILE:MemoryBlockJQX>
  COMMAND ${JQX_CLEAR_LINK_TIME}
  COMMAND ${CMAKE_COMMAND} -E touch ${PROJECT_BINARY_DIR}/stripped.stamp
  DEPENDS MemoryBlockJQX
  COMMENT "Stripping the shipped MemoryBlockJQX"
  VERBATIM)
add_custom_target(jqx_stripped DEPENDS ${PROJECT_BINARY_DIR}/stripped.stamp)

# The other platforms' libraries, each built in a folder of its own below
# platforms/ with its toolchain (cmake/toolchains/), for one package of all.
# JQX_PACKAGE_PLATFORMS names toolchain files without .cmake, and macos for
# the Mac libraries of cmake/macos/build-macos.sh; or it is "all": every way
# of building a line of cmake/platforms.txt other than this machine's own.
set(JQX_PACKAGE_PLATFORMS "" CACHE STRING
  "Toolchains (cmake/toolchains/NAME.cmake) and macos, whose libraries join the package, or all")
if(DEFINED ENV{CMAKE_BUILD_PARALLEL_LEVEL})
  set(JQX_PACKAGE_JOBS $ENV{CMAKE_BUILD_PARALLEL_LEVEL} CACHE STRING
    "Parallel jobs of each other platform's build")
else()
  set(JQX_PACKAGE_JOBS 4 CACHE STRING "Parallel jobs of each other platform's build")
endif()
option(JQX_PACKAGE_AGAIN "Test that a second build of the package gives the same bytes" OFF)
set(JQX_PACKAGE_DIRS ${JQX_STRIPPED_DIR})
set(JQX_PACKAGE_DEPENDS jqx_stripped ${PROJECT_BINARY_DIR}/stripped.stamp)
set(JQX_PACKAGE_LIBRARIES "${JQX_STRIPPED}")
if(JQX_PACKAGE_PLATFORMS STREQUAL "all")
  set(JQX_PACKAGE_PLATFORMS ${JQX_PLATFORM_BUILDERS})
endif()
foreach(platform ${JQX_PACKAGE_PLATFORMS})
  set(dir ${PROJECT_BINARY_DIR}/platforms/${platform})
  if(platform STREQUAL "macos")
    # Mac x86-64, Mac arm64 and Mac Universal, built afresh each time (the
    # compiler's own cache keeps that short after the first).
    add_custom_target(jqx_platform_macos
      COMMAND ${PROJECT_SOURCE_DIR}/cmake/macos/build-macos.sh ${dir}/work ${dir}/stripped
      COMMAND ${CMAKE_COMMAND} -E touch ${dir}/stripped.stamp
      BYPRODUCTS ${dir}/stripped.stamp
      COMMENT "Building the macOS libraries with cmake/macos/build-macos.sh"
      USES_TERMINAL
      VERBATIM)
    list(APPEND JQX_PACKAGE_DIRS ${dir}/stripped)
    list(APPEND JQX_PACKAGE_DEPENDS jqx_platform_macos ${dir}/stripped.stamp)
    set(JQX_MAC_BUILD ${dir})
    continue()
  endif()
  set(toolchain ${PROJECT_SOURCE_DIR}/cmake/toolchains/${platform}.cmake)
  if(NOT EXISTS ${toolchain})
    message(FATAL_ERROR "no toolchain cmake/toolchains/${platform}.cmake")
  endif()
  add_custom_target(jqx_platform_${platform}
    COMMAND ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${dir} -G ${CMAKE_GENERATOR}
            --toolchain ${toolchain} -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE} -DJQX_TESTS=OFF
            -DCMAKE_MESSAGE_LOG_LEVEL=WARNING
    COMMAND ${CMAKE_COMMAND} --build ${dir} --target jqx_stripped --parallel ${JQX_PACKAGE_JOBS}
    BYPRODUCTS ${dir}/stripped.stamp
    COMMENT "Building MemoryBlockJQX with cmake/toolchains/${platform}.cmake"
    USES_TERMINAL
    VERBATIM)
  list(APPEND JQX_PACKAGE_DIRS ${dir}/stripped)
  list(APPEND JQX_PACKAGE_DEPENDS jqx_platform_${platform} ${dir}/stripped.stamp)
endforeach()

if(NOT CMAKE_CROSSCOMPILING)
  # The package, made of the shipped libraries by a packer of our own whose
  # archives depend on nothing but the libraries' bytes.
  add_executable(jqxpack ${PROJECT_SOURCE_DIR}/tools/pack/pack.cpp)
  set_target_properties(jqxpack PROPERTIES CXX_STANDARD 17 CXX_STANDARD_REQUIRED ON)
  target_compile_options(jqxpack PRIVATE ${JQX_WARNINGS})
  find_package(ZLIB REQUIRED)
  target_link_libraries(jqxpack PRIVATE ZLIB::ZLIB)
  add_custom_command(
    OUTPUT ${JQX_PACKAGE}
    COMMAND jqxpack ${JQX_PACKAGE} ${JQX_PACKAGE_PREFIX} ${JQX_PACKAGE_DIRS}
    DEPENDS jqxpack ${JQX_PACKAGE_DEPENDS}
    COMMENT "Packaging MemoryBlockJQX.xojo_plugin"
    VERBATIM)
else()
  # A cross build (run under an emulator) packs its one library with CMake's
  # archiver; the package to ship is the native build's, which takes this
  # build's stripped library.
  set(JQX_STAGE ${PROJECT_BINARY_DIR}/package)
  add_custom_command(
    OUTPUT ${JQX_PACKAGE}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${JQX_STAGE}
    COMMAND ${CMAKE_COMMAND} -E make_directory "${JQX_STAGE}/${JQX_PACKAGE_PREFIX}"
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${JQX_STRIPPED_DIR} "${JQX_STAGE}/${JQX_PACKAGE_PREFIX}"
    COMMAND ${CMAKE_COMMAND} -E rm -f ${JQX_PACKAGE}
    COMMAND ${CMAKE_COMMAND} -E chdir ${JQX_STAGE} ${CMAKE_COMMAND} -E tar cf ${JQX_PACKAGE}
            --format=zip "--mtime=1980-01-01 00:00:00 UTC" MemoryBlockJQX
    DEPENDS ${JQX_PACKAGE_DEPENDS}
    COMMENT "Packaging MemoryBlockJQX.xojo_plugin"
    VERBATIM)
endif()
add_custom_target(package_plugin ALL DEPENDS ${JQX_PACKAGE})

# ---------------------------------------------------------------- GoogleTest for Windows
# Debian ships GoogleTest's sources for other targets: built here with the
# cross compiler, and found by the suite's find_package(GTest) through a
# package redirect.
if(WIN32 AND JQX_TESTS AND NOT TARGET GTest::gtest)
  set(JQX_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources (googletest-dev)")
  if(NOT EXISTS ${JQX_GTEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest's sources not found: apt-get install googletest")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${JQX_GTEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/gtest-config.cmake
    "# GoogleTest built in this tree (cmake/plugin.cmake).\n")
  file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/gtest-config-version.cmake
    "set(PACKAGE_VERSION_COMPATIBLE TRUE)\nset(PACKAGE_VERSION_EXACT TRUE)\n")
endif()

# ---------------------------------------------------------------- checks
# The shipped library (exports, dependencies, glibc floor) and, when it holds
# several platforms, the package. Sanitizer builds link their runtimes
# dynamically and ship nothing.
if(JQX_TESTS OR JQX_PACKAGE_PLATFORMS)
  enable_testing()
  # A Zig build for Linux ships nothing either: it runs the suite against
  # this machine's glibc.
  if(WIN32 OR (UNIX AND NOT APPLE AND NOT JQX_FUZZ AND NOT JQX_COVERAGE AND NOT JQX_ZIG
               AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize"))
    add_test(NAME shipped_library
      COMMAND ${PROJECT_SOURCE_DIR}/tools/check_library.sh ${JQX_STRIPPED})
  endif()
  # The README's table of platforms is the one of cmake/platforms.txt.
  if(NOT CMAKE_CROSSCOMPILING)
    add_test(NAME platforms_readme COMMAND python3 ${PROJECT_SOURCE_DIR}/tools/check_platforms.py
      ${JQX_PLATFORMS_FILE} ${PROJECT_SOURCE_DIR}/README.md)
  endif()
  if(JQX_PACKAGE_PLATFORMS AND NOT CMAKE_CROSSCOMPILING)
    add_test(NAME package_platforms
      COMMAND ${PROJECT_SOURCE_DIR}/tools/check_package.sh ${CMAKE_COMMAND} $<TARGET_FILE:jqxpack>
              ${JQX_PACKAGE} ${JQX_PACKAGE_PREFIX} ${JQX_PACKAGE_DIRS})
    if(JQX_PACKAGE_AGAIN)
      add_test(NAME package_built_again COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}
        -DWORK=${PROJECT_BINARY_DIR}/again -DPACKAGE=${JQX_PACKAGE} "-DGENERATOR=${CMAKE_GENERATOR}"
        -DBUILD_TYPE=${CMAKE_BUILD_TYPE} "-DPLATFORMS=$CACHE{JQX_PACKAGE_PLATFORMS}"
        -P ${PROJECT_SOURCE_DIR}/cmake/check_package_again.cmake)
    endif()
    # The Mac libraries' unwind information, against the symbols of the
    # same links (cmake/macos/build-macos.sh keeps them apart).
    if(JQX_MAC_BUILD)
      foreach(entry ${JQX_MAC_FOLDERS})
        string(REGEX REPLACE "=.*" "" folder "${entry}")
        string(REGEX REPLACE ".*=" "" minimum "${entry}")
        string(REGEX REPLACE "[^A-Za-z0-9]+" "_" name "unwind ${folder}")
        add_test(NAME ${name} COMMAND python3 ${PROJECT_SOURCE_DIR}/tools/check_macho.py
          "${JQX_MAC_BUILD}/stripped/${folder}/libMemoryBlockJQX.dylib" --min ${minimum}
          --with-symbols "${JQX_MAC_BUILD}/work/check/${folder}/libMemoryBlockJQX.dylib")
      endforeach()
    endif()
    # The table's every folder, when the package is of all.
    if(JQX_PACKAGE_PLATFORMS STREQUAL JQX_PLATFORM_BUILDERS)
      add_test(NAME package_folders COMMAND ${PROJECT_SOURCE_DIR}/tools/check_package.sh --folders
        ${JQX_PLATFORMS_FILE} ${CMAKE_COMMAND} ${JQX_PACKAGE} ${JQX_PACKAGE_PREFIX})
    endif()
    # The host takes this platform's library straight out of it.
    add_test(NAME package_loads COMMAND ${CMAKE_COMMAND} -DJQXHOST=$<TARGET_FILE:jqxhost>
      -DPACKAGE=${JQX_PACKAGE} "-DPLATFORM=${JQX_PLATFORM_DIR}"
      -DWORK=${PROJECT_BINARY_DIR}/package_load
      -P ${PROJECT_SOURCE_DIR}/cmake/check_package_load.cmake)
  endif()
endif()
