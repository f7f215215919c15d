# A wrecked robot on the sample level, run through the program's glue
# (brindlemark_breakrun: the game with a watch on the pieces, see
# breakrun_test.cpp). A minor robot that dies breaks, on the creatures'
# second pass, into loose boxes of its model's parts, each owned by it;
# they fall and rest on the ground, and the last of them is gone 8 to 11 s
# (of game time) after the break. The run fails on any warning or error the
# program prints.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/gamerun.cmake)
gamerun_home(${HOME_DIR})
# The scripted key gives the run its fixed frame time; it comes after the end.
gamerun("the wreck's run" QUIET TIMEOUT 120
  ENV "BRINDLEMARK_HEADLESS_KEYS=2000:Q" BRINDLEMARK_HEADLESS_FRAMES=760 ARGS Level Sample NOSOUND)
set(out "${gamerun_out}")
if(NOT out MATCHES "breakrun: other ([0-9]+) broken ([0-9]+) pieces (-?[0-9]+) owned ([0-9]+) lowest ([-0-9.e+]+) gone after ([-0-9.]+)")
  message(FATAL_ERROR "no wreck report:\n${gamerun_text}")
endif()
message(STATUS "wreck: ${CMAKE_MATCH_0}")
if(NOT CMAKE_MATCH_1 EQUAL 1 OR NOT CMAKE_MATCH_2 EQUAL 1)
  message(FATAL_ERROR "the second robot was not made or did not break: ${CMAKE_MATCH_0}")
endif()
if(CMAKE_MATCH_3 LESS 2 OR NOT CMAKE_MATCH_4 EQUAL CMAKE_MATCH_3)
  message(FATAL_ERROR "the wreck made no pieces of its own: ${CMAKE_MATCH_0}")
endif()
if(CMAKE_MATCH_5 LESS -0.5)
  message(FATAL_ERROR "a piece fell through the ground: ${CMAKE_MATCH_0}")
endif()
if(CMAKE_MATCH_6 LESS 8 OR CMAKE_MATCH_6 GREATER 11.2)
  message(FATAL_ERROR "the pieces did not expire 8 to 11 s after the break: ${CMAKE_MATCH_0}")
endif()
