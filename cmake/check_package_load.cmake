# jqxhost takes the library of its own platform straight out of a package,
# and refuses a package that holds none for it, naming what it holds.
#   cmake -DJQXHOST=<jqxhost, with its emulator first in a cross build>
#         -DPACKAGE=<.xojo_plugin> -DPLATFORM=<its folder> -DWORK=<scratch folder>
#         -P check_package_load.cmake
execute_process(COMMAND ${JQXHOST} list --summary ${PACKAGE}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "jqxhost list ${PACKAGE} exited with ${status}:\n${out}${err}")
endif()
if(NOT out MATCHES "\nsummary: [^\n]*[1-9][0-9]* methods[^\n]*; package ")
  message(FATAL_ERROR "jqxhost did not list the package's library as a package:\n${out}")
endif()
string(REGEX MATCH "summary: [^\n]*" summary "${out}")
message(STATUS "${summary}")

# A package of another platform's library alone.
set(other "Another platform")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY "${WORK}/MemoryBlockJQX/Build Resources/${other}")
file(WRITE "${WORK}/MemoryBlockJQX/Build Resources/${other}/libMemoryBlockJQX.so" "not a library")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${WORK}/other.xojo_plugin --format=zip
  MemoryBlockJQX WORKING_DIRECTORY ${WORK})
execute_process(COMMAND ${JQXHOST} list ${WORK}/other.xojo_plugin
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(status EQUAL 0)
  message(FATAL_ERROR "jqxhost loaded a package without a library for ${PLATFORM}:\n${out}")
endif()
if(NOT err MATCHES "holds no library for ${PLATFORM} \\(it has: ${other}\\)")
  message(FATAL_ERROR "jqxhost's refusal does not name the platforms:\n${err}")
endif()
message(STATUS "refused: ${err}")
file(REMOVE_RECURSE ${WORK})
