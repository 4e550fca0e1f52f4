# Opens the reference page in headless Chromium and checks the DOM it
# rendered, as it is and with the searches ?q=FindBytes (a name), ?q=reverse
# (words of the descriptions) and ?q=zzzz (nothing): every entry is there
# with its parameters table, See also and Compatibility line, the search
# leaves exactly the entries that match and the introductions of their
# families, and says so when nothing matches.
#   cmake -DCHROMIUM=... -DJQXDOC=... -DPAGE=...html -DPAGES=a.md;b.md -DWORK=dir -P this
set(flags --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
  --disable-component-update --disable-sync --virtual-time-budget=10000 --dump-dom)
# Chromium refuses to start as root without its sandbox switched off.
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(uid STREQUAL "0")
  list(APPEND flags --no-sandbox)
endif()
foreach(query "" "FindBytes" "reverse" "zzzz")
  file(REMOVE_RECURSE ${WORK}/profile)
  file(MAKE_DIRECTORY ${WORK})
  set(url "file://${PAGE}")
  if(NOT query STREQUAL "")
    set(url "${url}?q=${query}")
  endif()
  execute_process(COMMAND ${CHROMIUM} ${flags} --user-data-dir=${WORK}/profile ${url}
    OUTPUT_FILE ${WORK}/dom.html ERROR_VARIABLE log RESULT_VARIABLE rc TIMEOUT 180)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "chromium failed on ${url} (${rc}):\n${log}")
  endif()
  execute_process(COMMAND ${JQXDOC} check-page --dom ${WORK}/dom.html --query "${query}" ${PAGES}
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the page as chromium rendered it (${url}) fails its check")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK}/profile)
