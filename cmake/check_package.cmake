# Lists the package and fails unless it holds exactly the library in its
# platform folder (and the folders above it).
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${PACKAGE}
  OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot list ${PACKAGE}")
endif()
string(REPLACE "\n" ";" entries "${listing}")
list(FILTER entries EXCLUDE REGEX "^$")
set(expected
  "MemoryBlockJQX/"
  "MemoryBlockJQX/Build Resources/"
  "MemoryBlockJQX/Build Resources/${PLATFORM}/"
  "MemoryBlockJQX/Build Resources/${PLATFORM}/${LIBRARY}")
foreach(e ${entries})
  list(FIND expected "${e}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "stray entry in the package: '${e}'")
  endif()
endforeach()
list(FIND entries "MemoryBlockJQX/Build Resources/${PLATFORM}/${LIBRARY}" lib)
if(lib EQUAL -1)
  message(FATAL_ERROR "the package lacks the library:\n${listing}")
endif()
message(STATUS "package holds: ${listing}")
