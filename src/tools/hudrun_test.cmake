# The HUD on the sample level, run through the program's glue
# (brindlemark_hudrun: the game with a watch on the HUD, see
# hudrun_test.cpp). The frame runs the HUD's draw on every level frame; the
# score box a mission asks for through the shell's HUD hooks opens within a
# few frames, its text then the score, and the device draws more once it is
# up (its box and its digits); points added to the score show in its text
# soon after. The run fails on any warning or error the program prints.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/gamerun.cmake)
gamerun_home(${HOME_DIR})
gamerun("the HUD's run" QUIET TIMEOUT 100 ENV BRINDLEMARK_HEADLESS_FRAMES=90 ARGS Level Sample NOSOUND)
set(out "${gamerun_out}")
if(NOT out MATCHES "hudrun draws ([0-9]+) level frames, the HUD drawn in ([0-9]+), device draws ([0-9]+) before the box, ([0-9]+) with it")
  message(FATAL_ERROR "no HUD report:\n${gamerun_text}")
endif()
message(STATUS "hud: ${CMAKE_MATCH_0}")
if(CMAKE_MATCH_1 LESS 60 OR NOT CMAKE_MATCH_2 EQUAL CMAKE_MATCH_1)
  message(FATAL_ERROR "the HUD's draw did not run on every level frame: ${CMAKE_MATCH_0}")
endif()
if(NOT CMAKE_MATCH_4 GREATER CMAKE_MATCH_3)
  message(FATAL_ERROR "the score box's opening drew nothing more: ${CMAKE_MATCH_0}")
endif()
if(NOT out MATCHES "hudrun score the box open after (-?[0-9]+) frames saying '(-?[0-9]*)', ([0-9]+) said after (-?[0-9]+) frames")
  message(FATAL_ERROR "no score report:\n${gamerun_text}")
endif()
message(STATUS "hud: ${CMAKE_MATCH_0}")
if(CMAKE_MATCH_1 LESS 1 OR CMAKE_MATCH_1 GREATER 5 OR CMAKE_MATCH_2 STREQUAL "")
  message(FATAL_ERROR "the score box did not open saying the score within 5 frames: ${CMAKE_MATCH_0}")
endif()
if(CMAKE_MATCH_4 LESS 1 OR CMAKE_MATCH_4 GREATER 30)
  message(FATAL_ERROR "the score box's text did not say the new score within 30 frames: ${CMAKE_MATCH_0}")
endif()
