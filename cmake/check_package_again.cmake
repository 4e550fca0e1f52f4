# The whole package built once more from the same sources in another folder
# (every platform's library compiled and linked again, then packed) gives the
# same bytes as the package at hand. Zig takes the Mac objects and its
# runtime from its cache when it has them; cmake/macos/build-macos.sh says
# what keeps them the same when it has not.
#   cmake -DSOURCE=<source tree> -DWORK=<empty folder> -DPACKAGE=<.xojo_plugin>
#         -DGENERATOR=<generator> -DBUILD_TYPE=<type> -DPLATFORMS=<JQX_PACKAGE_PLATFORMS>
#         -P check_package_again.cmake
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} -G ${GENERATOR}
    -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DJQX_TESTS=OFF "-DJQX_PACKAGE_PLATFORMS=${PLATFORMS}"
    -DCMAKE_MESSAGE_LOG_LEVEL=WARNING
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring the second build failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK} --target package_plugin
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the second build failed:\n${out}")
endif()
set(again ${WORK}/MemoryBlockJQX.xojo_plugin)
file(SHA256 ${PACKAGE} first)
file(SHA256 ${again} second)
if(NOT first STREQUAL second)
  message(FATAL_ERROR "two builds gave other bytes:\n  ${first}  ${PACKAGE}\n  ${second}  ${again}")
endif()
file(SIZE ${PACKAGE} size)
message(STATUS "built again in ${WORK}: the same ${size} bytes, SHA-256 ${first}")
file(REMOVE_RECURSE ${WORK})
