# The player's robot swinging at a second robot on the sample level
# (brindlemark_meleerun: the game with a watch on the player's fists, which
# says which of the player's slots played, how often the other robot was
# hurt and whether every hurt came in a frame its animation marks):
#   - the slots of standing, walking or running, the first swing and the
#     jump's flight play;
#   - the swings hurt the robot standing in front, each blow once;
#   - every hurt comes in a frame a fist event fired in (or the one after,
#     while the event is current), none in the other frames of a swing, of
#     which there are some with the robot in reach before the first hurt.
# The run fails on any warning or error the program prints.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/gamerun.cmake)
gamerun_home(${HOME_DIR})

# Two swings, then A held (the stick left) walks it off and SPACE jumps;
# the scripted keys also give the run its fixed frame time.
set(keys "")
foreach(f RANGE 140 175)
  string(APPEND keys "${f}:A ")
endforeach()
string(APPEND keys "200:SPACE 201:SPACE")
gamerun("the swings' run" QUIET TIMEOUT 120
  ENV "BRINDLEMARK_HEADLESS_KEYS=${keys}" "MELEERUN_SWINGS=30 100" BRINDLEMARK_HEADLESS_FRAMES=260
  ARGS Level Sample NOSOUND)
set(out "${gamerun_out}")
if(NOT out MATCHES "meleerun: played([a-z0-9_ ]*)\n")
  message(FATAL_ERROR "no slots said:\n${gamerun_text}")
endif()
set(played " ${CMAKE_MATCH_1} ")
foreach(slot idle walk punchcombo1 jump_cycle)
  if(NOT played MATCHES " ${slot} ")
    message(FATAL_ERROR "the slot ${slot} did not play (played:${played}):\n${out}")
  endif()
endforeach()
if(NOT out MATCHES "meleerun: other 1; energy ([0-9]+) to ([0-9]+); hurt in ([0-9]+) frames, ([0-9]+) unmarked; ([0-9]+) unmarked swing frames in reach before")
  message(FATAL_ERROR "no second robot or no figures:\n${gamerun_text}")
endif()
set(first ${CMAKE_MATCH_1})
set(last ${CMAKE_MATCH_2})
set(hurt ${CMAKE_MATCH_3})
set(unmarked ${CMAKE_MATCH_4})
set(reach ${CMAKE_MATCH_5})
if(NOT hurt EQUAL 2)
  message(FATAL_ERROR "two swings hurt the robot in ${hurt} frames, not once each:\n${out}")
endif()
if(NOT last LESS first)
  message(FATAL_ERROR "the robot kept its energy (${first} to ${last}):\n${out}")
endif()
if(NOT unmarked EQUAL 0)
  message(FATAL_ERROR "${unmarked} hurts came in frames no fist event marked:\n${out}")
endif()
if(reach LESS 1)
  message(FATAL_ERROR "no unmarked swing frame had the robot in reach; the check shows nothing:\n${out}")
endif()
