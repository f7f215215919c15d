# One case of a table of damaged data folders (src/tools/CMakeLists.txt):
# the sample folder copied, one file damaged, the game run headless, and its
# output checked. CASE is "name|damage|arguments|environment|exit|expected":
#   damage       operations separated by commas, each one of
#                  copy SRC DST      a file of the folder over another
#                  write DST TEXT    DST holds TEXT ("\n" a line break)
#                  remove DST        DST deleted
#                  cut DST BYTES     DST cut to its first BYTES bytes
#                  cutafter DST TEXT DST cut just after the first TEXT in it
#                  save SLOT BYTES   the player's save slot SLOT (in the
#                                    home folder) holds BYTES bytes: the
#                                    slot file's magic, then '0's
#                  junkbefore DST N TEXT  N bytes of junk (letters, digits,
#                                    blanks and line breaks, the same each
#                                    run) put in front of the first TEXT
#   arguments    the program's words after PATH FOLDER, blank-separated
#   environment  NAME=VALUE settings, blank-separated; NAME= unsets
#   exit         0, or refused (a non-zero exit code, not a crash); a
#                sanitizer report fails either
#   expected     regular expressions separated by "&&", each of which must
#                match exactly one line of the output (a file is named once);
#                "quiet" for a run that must say nothing
cmake_policy(SET CMP0007 NEW)  # empty fields stay fields
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/gamerun.cmake)
string(REPLACE "|" ";" fields "${CASE}")
list(GET fields 0 name)
list(GET fields 1 damage)
list(GET fields 2 arguments)
list(GET fields 3 environment)
list(GET fields 4 exit)
list(GET fields 5 expected)

set(data ${WORK}/data)
set(home ${WORK}/home)
file(REMOVE_RECURSE ${WORK})
file(COPY ${SAMPLE}/ DESTINATION ${data})

string(REPLACE "," ";" operations "${damage}")
foreach(op IN LISTS operations)
  string(STRIP "${op}" op)
  if(op STREQUAL "")
    continue()
  endif()
  string(REGEX MATCH "^([a-z]+) +([^ ]+) *(.*)$" parsed "${op}")
  set(verb ${CMAKE_MATCH_1})
  set(target ${data}/${CMAKE_MATCH_2})
  set(rest "${CMAKE_MATCH_3}")
  if(verb STREQUAL "copy")
    file(COPY_FILE ${data}/${CMAKE_MATCH_2} ${data}/${rest})
  elseif(verb STREQUAL "write")
    string(REPLACE "\\n" "\n" rest "${rest}")
    file(WRITE ${target} "${rest}")
  elseif(verb STREQUAL "remove")
    file(REMOVE ${target})
  elseif(verb STREQUAL "cut")
    execute_process(COMMAND truncate -s ${rest} ${target} RESULT_VARIABLE r)
  elseif(verb STREQUAL "cutafter")
    file(READ ${target} text)
    string(FIND "${text}" "${rest}" at)
    if(at LESS 0)
      message(FATAL_ERROR "${name}: \"${rest}\" is not in ${target}")
    endif()
    string(LENGTH "${rest}" length)
    math(EXPR at "${at} + ${length}")
    execute_process(COMMAND truncate -s ${at} ${target})
  elseif(verb STREQUAL "save")
    set(slot ${home}/Documents/MARROWICK/Korvane/SavedGames/SaveGame${CMAKE_MATCH_2}.Korvane_SavedGame)
    math(EXPR zeros "${rest} - 4")
    string(REPEAT "0" ${zeros} tail)
    file(WRITE ${slot} "HMGR")
    file(APPEND ${slot} "${tail}")
  elseif(verb STREQUAL "junkbefore")
    string(REGEX MATCH "^([0-9]+) +(.*)$" parsed "${rest}")
    set(count ${CMAKE_MATCH_1})
    set(before "${CMAKE_MATCH_2}")
    file(READ ${target} text)
    string(FIND "${text}" "${before}" at)
    if(at LESS 0)
      message(FATAL_ERROR "${name}: \"${before}\" is not in ${target}")
    endif()
    string(RANDOM LENGTH ${count} ALPHABET "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 \n"
      RANDOM_SEED 7 junk)
    string(SUBSTRING "${text}" 0 ${at} head)
    string(SUBSTRING "${text}" ${at} -1 tail)
    file(WRITE ${target} "${head}${junk}${tail}")
  else()
    message(FATAL_ERROR "${name}: no damage operation \"${op}\"")
  endif()
endforeach()

gamerun_home(${home})
separate_arguments(settings UNIX_COMMAND "${environment}")
separate_arguments(words UNIX_COMMAND "${arguments}")
gamerun("${name}" EXIT ${exit} TIMEOUT 50 PROGRAM ${PROGRAM} DATA ${data}
  ENV BRINDLEMARK_HEADLESS_FRAMES=3 ${settings} ARGS ${words})
set(text "${gamerun_text}")

# A line is a list element: its own semicolons may not split it.
string(REPLACE ";" "," lines "${text}")
string(REPLACE "\n" ";" lines "${lines}")
if(expected STREQUAL "quiet")
  # The line a frame-limited run ends with is all it may say.
  string(REGEX REPLACE "brindlemark: ran [0-9]+ frames of the level [^\n]*\n" "" said "${text}")
  string(STRIP "${said}" said)
  if(NOT said STREQUAL "")
    message(FATAL_ERROR "${name}: expected nothing to be said\n${text}")
  endif()
  return()
endif()
string(REPLACE "&&" ";" patterns "${expected}")
foreach(p IN LISTS patterns)
  set(found 0)
  foreach(l IN LISTS lines)
    if(l MATCHES "${p}")
      math(EXPR found "${found} + 1")
    endif()
  endforeach()
  if(NOT found EQUAL 1)
    message(FATAL_ERROR "${name}: ${found} lines match \"${p}\", expected one\n${text}")
  endif()
endforeach()
