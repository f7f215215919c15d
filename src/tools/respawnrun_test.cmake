# The player's death and its way back on the sample (brindlemark_respawnrun:
# the game with a watch on the death, see respawnrun_test.cpp). The robot
# walks away from the start and is dealt a blow of more than its energy:
# the game-over screen comes up and its prompt waits (Enter, pressed every
# half second from frame 500, goes on); the death completes, the screen
# fades out, the game restarts the level's scripts and the sample's director
# has the level's parts reset, which makes the player again where it died,
# facing the way it did with the game camera behind it; then it puts the
# player at the start with its full energy, sets the mission up again and
# fades the screen back in. The run fails on any
# warning or error the program prints.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/gamerun.cmake)
gamerun_home(${HOME_DIR})
set(keys "")
foreach(f RANGE 20 59)
  string(APPEND keys " ${f}:W")
endforeach()
foreach(f RANGE 500 1100 30)
  string(APPEND keys " ${f}:RETURN")
endforeach()
gamerun("the death's run" QUIET TIMEOUT 150
  ENV "BRINDLEMARK_HEADLESS_KEYS=${keys}" BRINDLEMARK_HEADLESS_FRAMES=1400 ARGS Level Sample NOSOUND)
gamerun_report("respawnrun: died at ([-0-9.]+) ([-0-9.]+) ([-0-9.]+), the screen's title ([A-Za-z_]+)" "the death")
# The robot walked off the start (0, 0, -6), away from the plaza, before
# the blow.
if(NOT m3 LESS -8.0)
  message(FATAL_ERROR "the robot had not walked off the start when it died: ${line}")
endif()
if(NOT m4 STREQUAL "GameOver")
  message(FATAL_ERROR "the player's death did not put the game-over screen up: ${line}")
endif()
foreach(step prompt down restarted remade back)
  gamerun_report("respawnrun: ${step} at level frame ([0-9]+)" "the step ${step} of the player's way back")
endforeach()
# The parts reset makes the player again where it died, facing its way,
# the camera behind it.
gamerun_report("respawnrun: remade at [^,]*, its facing against the one it died with ([-0-9.]+), the camera behind it ([-0-9.]+), looking its way ([-0-9.]+)"
  "the player made again")
if(m1 LESS 0.95 OR m2 LESS 0.8 OR m3 LESS 0.8)
  message(FATAL_ERROR "the player made again does not face its way with the camera behind it: ${line}")
endif()
gamerun_report("respawnrun: back at ([-0-9.]+) ([-0-9.]+) ([-0-9.]+), energy ([0-9]+) of ([0-9]+), the director in ([A-Za-z]+)"
  "the player back")
if(NOT m6 STREQUAL "Revive")
  message(FATAL_ERROR "the player came back but not through the director's revival: ${line}")
endif()
