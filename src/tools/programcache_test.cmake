# The program cache as the game uses it, on the sample data folder: a first
# run with an empty cache folder compiles and keeps its programs there, a
# second reads them back and keeps none, one with a damaged entry compiles
# that one again and writes it over, and BRINDLEMARK_PROGRAM_CACHE=off
# reads and keeps nothing. Each run says its figures (BRINDLEMARK_TIMES).
if(NOT SLOW)
  set(SLOW 1)
endif()
math(EXPR run_timeout "60 * ${SLOW}")
set(ENV{ASAN_OPTIONS} "strict_string_checks=1")
set(ENV{BRINDLEMARK_BACKEND} headless)
set(ENV{BRINDLEMARK_HEADLESS_FRAMES} 3)
set(ENV{BRINDLEMARK_TIMES} 1)
set(ENV{HOME} ${HOME_DIR})
set(ENV{XDG_DOCUMENTS_DIR} ${HOME_DIR}/Documents)
set(ENV{XDG_CACHE_HOME} ${HOME_DIR}/.cache)
set(ENV{XDG_RUNTIME_DIR} ${HOME_DIR})
file(REMOVE_RECURSE ${HOME_DIR})
file(MAKE_DIRECTORY ${HOME_DIR})
set(folder ${HOME_DIR}/.cache/MARROWICK/Korvane/programs)

# Runs the game; sets read and kept to the run's figures.
function(run what)
  execute_process(COMMAND ${PROGRAM} PATH ${DATA_DIR} NOSOUND
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT ${run_timeout})
  set(text "${out}${err}")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what}: exit '${result}'\n${text}")
  endif()
  string(REGEX MATCH "[^\n]*(VxWarning|VxError|AddressSanitizer|LeakSanitizer|ThreadSanitizer|runtime error)[^\n]*"
         bad "${text}")
  if(bad)
    message(FATAL_ERROR "${what}: the run reported: ${bad}\n${text}")
  endif()
  if(NOT text MATCHES "programs read from the program cache ([0-9]+), kept in it ([0-9]+)")
    message(FATAL_ERROR "${what}: no program cache figures\n${text}")
  endif()
  set(read ${CMAKE_MATCH_1} PARENT_SCOPE)
  set(kept ${CMAKE_MATCH_2} PARENT_SCOPE)
endfunction()

run("the first run")
file(GLOB_RECURSE entries ${folder}/*)
list(LENGTH entries count)
if(kept EQUAL 0 OR NOT count EQUAL kept)
  message(FATAL_ERROR "the first run kept ${kept} programs; the folder holds ${count}: ${entries}")
endif()
set(first_kept ${kept})

run("the second run")
if(NOT kept EQUAL 0 OR read LESS first_kept)
  message(FATAL_ERROR "the second run read ${read} programs and kept ${kept}; the first kept ${first_kept}")
endif()

# One entry replaced by other bytes: refused, compiled again, written over.
list(GET entries 0 one)
file(SIZE ${one} whole)
file(WRITE ${one} "not an entry")
run("the run with a damaged entry")
file(SIZE ${one} size)
if(NOT kept EQUAL 1 OR NOT size EQUAL whole)
  message(FATAL_ERROR "the run with a damaged entry kept ${kept} programs; the entry holds ${size} bytes of ${whole}")
endif()

set(ENV{BRINDLEMARK_PROGRAM_CACHE} off)
file(REMOVE_RECURSE ${HOME_DIR}/.cache)
run("the run without the cache")
if(NOT read EQUAL 0 OR NOT kept EQUAL 0 OR EXISTS ${HOME_DIR}/.cache)
  message(FATAL_ERROR "the run without the cache read ${read} programs and kept ${kept}")
endif()
