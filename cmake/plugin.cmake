# The plugin library (shared, and static for tests of internal helpers) and its package.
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
# The system log: NSLog on macOS, the debug output stream on Windows, standard
# error elsewhere.
if(APPLE)
  enable_language(OBJCXX)
  list(FILTER JQX_PLUGIN_SOURCES EXCLUDE REGEX "log_(stderr|windows)\\.cpp$")
  list(APPEND JQX_PLUGIN_SOURCES ${PROJECT_SOURCE_DIR}/frame/log_nslog.mm)
elseif(WIN32)
  list(FILTER JQX_PLUGIN_SOURCES EXCLUDE REGEX "log_stderr\\.cpp$")
else()
  list(FILTER JQX_PLUGIN_SOURCES EXCLUDE REGEX "log_windows\\.cpp$")
endif()

add_library(jqx_plugin_objects OBJECT ${JQX_PLUGIN_SOURCES})
target_compile_features(jqx_plugin_objects PUBLIC cxx_std_17)
set_target_properties(jqx_plugin_objects PROPERTIES
  CXX_STANDARD 17 CXX_STANDARD_REQUIRED ON CXX_EXTENSIONS OFF
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_include_directories(jqx_plugin_objects PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_options(jqx_plugin_objects PRIVATE ${JQX_WARNINGS} -Wconversion -Wno-sign-conversion
  $<$<CXX_COMPILER_ID:GNU>:-falign-loops=64>)

add_library(MemoryBlockJQX SHARED $<TARGET_OBJECTS:jqx_plugin_objects>)
set_target_properties(MemoryBlockJQX PROPERTIES CXX_VISIBILITY_PRESET hidden)
if(APPLE)
  target_link_options(MemoryBlockJQX PRIVATE -Wl,-exported_symbol,_REALPluginMain -framework Foundation)
elseif(WIN32)
  # MemoryBlockJQX.dll, exporting the entry point alone (a PE export table
  # knows nothing of visibility), with the C and C++ runtimes linked in so that
  # it needs nothing but the system's DLLs.
  target_sources(MemoryBlockJQX PRIVATE ${PROJECT_SOURCE_DIR}/plugin/exports.def)
  set_target_properties(MemoryBlockJQX PROPERTIES PREFIX "")
  target_link_options(MemoryBlockJQX PRIVATE -static -static-libgcc -static-libstdc++
    -Wl,--no-undefined)
elseif(UNIX)
  target_link_options(MemoryBlockJQX PRIVATE
    -Wl,--version-script=${PROJECT_SOURCE_DIR}/plugin/exports.map)
  if(NOT JQX_FUZZ)
    # Under the fuzzer the coverage hooks come from the executable.
    target_link_options(MemoryBlockJQX PRIVATE -Wl,--no-undefined)
  endif()
endif()
target_link_libraries(MemoryBlockJQX PRIVATE m)

# The same sources as a static library, for tests of internal helpers.
add_library(jqx_plugin_static STATIC $<TARGET_OBJECTS:jqx_plugin_objects>)
target_include_directories(jqx_plugin_static PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(jqx_plugin_static PUBLIC m)

# ---------------------------------------------------------------- package
if(APPLE)
  if(CMAKE_OSX_ARCHITECTURES MATCHES ";")
    set(JQX_PLATFORM_DIR "Mac Universal")
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "arm64|aarch64")
    set(JQX_PLATFORM_DIR "Mac arm64")
  else()
    set(JQX_PLATFORM_DIR "Mac x86-64")
  endif()
elseif(WIN32)
  set(JQX_PLATFORM_DIR "Windows x86-64")
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "aarch64|arm64")
  set(JQX_PLATFORM_DIR "Linux arm64")
else()
  set(JQX_PLATFORM_DIR "Linux x86-64")
endif()
set(JQX_PACKAGE ${PROJECT_BINARY_DIR}/MemoryBlockJQX.xojo_plugin)
set(JQX_STAGE ${PROJECT_BINARY_DIR}/package)
add_custom_command(
  OUTPUT ${JQX_PACKAGE}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${JQX_STAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory "${JQX_STAGE}/MemoryBlockJQX/Build Resources/${JQX_PLATFORM_DIR}"
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:MemoryBlockJQX>
          "${JQX_STAGE}/MemoryBlockJQX/Build Resources/${JQX_PLATFORM_DIR}/"
  COMMAND ${CMAKE_COMMAND} -E rm -f ${JQX_PACKAGE}
  COMMAND ${CMAKE_COMMAND} -E chdir ${JQX_STAGE} ${CMAKE_COMMAND} -E tar cf ${JQX_PACKAGE} --format=zip MemoryBlockJQX
  DEPENDS MemoryBlockJQX
  COMMENT "Packaging MemoryBlockJQX.xojo_plugin"
  VERBATIM)
add_custom_target(package_plugin ALL DEPENDS ${JQX_PACKAGE})

