# The program cache as the game uses it, on the sample data folder: a first
# run with an empty cache folder compiles and keeps its programs there, a
# second reads them back and keeps none, one with a damaged entry compiles
# that one again and writes it over, and BRINDLEMARK_PROGRAM_CACHE=off
# reads and keeps nothing. Each run says its figures (BRINDLEMARK_TIMES).
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/gamerun.cmake)
gamerun_home(${HOME_DIR} FRESH)
set(folder ${HOME_DIR}/.cache/MARROWICK/Korvane/programs)

# Runs the game; sets read and kept to the run's figures.
function(run what)
  gamerun("${what}" QUIET TIMEOUT 60 ENV BRINDLEMARK_HEADLESS_FRAMES=3 BRINDLEMARK_TIMES=1 ARGS NOSOUND)
  set(text "${gamerun_text}")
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
