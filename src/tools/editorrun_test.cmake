# The level editor used on the sample level as a designer would
# (brindlemark_editorrun: the game with a watch that feeds it keys and the
# mouse, see editorrun_test.cpp). A first run opens the editors with the
# console key and chooses "Level Editor", flies the editor camera forward
# with the left stick, clicks a named object of the level, clones it through
# the right button's menu ("New/Copy") and saves the editor list with Ctrl+S
# into the level's folder. A
# second run opens the level editor on the same folder and must find the
# clone among the objects the list brought back, with its name and place.
# Both runs fail on any warning or error the program prints.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/gamerun.cmake)
gamerun_home(${HOME_DIR} FRESH)
# A list from an earlier run would be read first (new files are written
# with upper-case names).
file(GLOB_RECURSE old_lists ${DATA_DIR}/*.lst ${DATA_DIR}/*.LST)
if(old_lists)
  file(REMOVE ${old_lists})
endif()
gamerun("the level editor's run" QUIET TIMEOUT 120 ENV EDITORRUN=make BRINDLEMARK_HEADLESS_FRAMES=400
  ARGS Level Sample NOSOUND)
set(out "${gamerun_out}")
if(NOT out MATCHES "editorrun: made, cloned and saved")
  message(FATAL_ERROR "the level editor's run did not get through:\n${gamerun_text}")
endif()
if(NOT out MATCHES "editorrun: the camera flew ([0-9.]+) ")
  message(FATAL_ERROR "no flight:\n${gamerun_text}")
endif()
if(CMAKE_MATCH_1 LESS 0.5)
  message(FATAL_ERROR "the view hardly moved with the editor camera (${CMAKE_MATCH_1}):\n${gamerun_text}")
endif()
string(REGEX MATCH "editorrun: New/Copy cloned it as ([^\n]+)" cloned "${out}")
set(name "${CMAKE_MATCH_1}")
string(REGEX MATCH "editorrun: the clone stands at ([^\n]+)" placed "${out}")
set(at "${CMAKE_MATCH_1}")
message(STATUS "cloned ${name} at ${at}")

gamerun("the run that reads the list" QUIET TIMEOUT 120 ENV EDITORRUN=find BRINDLEMARK_HEADLESS_FRAMES=200
  ARGS Level Sample NOSOUND)
set(out "${gamerun_out}")
if(NOT out MATCHES "editorrun: found the clone\n" OR NOT out MATCHES "editorrun: objects made in the editor: 1\n")
  message(FATAL_ERROR "the second run did not find the clone:\n${gamerun_text}")
endif()
if(NOT out MATCHES "editorrun: the list brought back ${name}\n" OR NOT out MATCHES "editorrun: it stands at ${at}\n")
  message(FATAL_ERROR "the clone came back other than it was saved (${name} at ${at}):\n${gamerun_text}")
endif()
