# A player driving its second vehicle form put back in its first by the
# game (brindlemark_formswaprun: the game with a watch on the forms, see
# formswaprun_test.cpp). The watch gives the player a second form from the
# vehicles module's slots, starts the change into it and, once the player
# has driven it a second, puts the car over the ground's edge; the game's
# reset brings the player back at the start in its first form, and the
# second form's vehicle is put away: it is never active once the first
# drives. The run fails on any warning or error the program prints.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/gamerun.cmake)
gamerun_home(${HOME_DIR})
gamerun("the form swap's run" QUIET TIMEOUT 100
  ENV "BRINDLEMARK_HEADLESS_KEYS= " BRINDLEMARK_HEADLESS_FRAMES=700 ARGS Level Sample NOSOUND)
gamerun_report("formswaprun: second form ([01]), driven ([0-9]+) frames, over the edge ([01]); back in the first form ([0-9]+) frames at ([-0-9.]+) ([-0-9.]+), the second's vehicle active in ([0-9]+) of them"
  "the form swap")
if(NOT m1 EQUAL 1 OR m2 LESS 60 OR NOT m3 EQUAL 1)
  message(FATAL_ERROR "the player did not drive its second form over the edge: ${line}")
endif()
if(m4 LESS 60 OR m5 GREATER 1.0 OR m5 LESS -1.0 OR m6 GREATER -5.0 OR m6 LESS -7.0)
  message(FATAL_ERROR "the player was not put back at the start in its first form: ${line}")
endif()
if(NOT m7 EQUAL 0)
  message(FATAL_ERROR "the second form's vehicle stayed active beside the first: ${line}")
endif()
