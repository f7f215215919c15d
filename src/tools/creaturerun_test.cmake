# The creature manager's frame on the sample level (brindlemark_creaturerun:
# the game with a watch on three robots made in front of the player, the
# player stood on a loose box, a scripted spline run and the car form, see
# creaturerun_test.cpp):
#   - every creature's AI body carries its pool slot as its index byte and
#     its radius beside it;
#   - a jet kind's one-second afterburner mode lasts one second;
#   - a robot taken out of the level is nobody's held object, target or AI
#     opponent, at once and in the frames its slot is freed;
#   - a short impulse ends once its knock time is out and the robot stands;
#   - a hit's shield flash fades to a sixteenth within a second;
#   - the player stands on the box with no error reported;
#   - after a scripted spline run the player's AI is still bound to its body;
#   - the mission hook's switch into the car runs the car where the robot
#     stood, a second switch while it drives leaves it where it is, and the
#     switch back stops it;
#   - two robots stood almost on one spot are apart half a second later.
# The run fails on any warning or error the program prints.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/gamerun.cmake)
gamerun_home(${HOME_DIR})

# A key after the run's end gives it the scripted keys' fixed frame time.
gamerun("the creatures' run" QUIET TIMEOUT 120
  ENV "BRINDLEMARK_HEADLESS_KEYS=1000:SPACE" BRINDLEMARK_HEADLESS_FRAMES=220
  ARGS Level Sample NOSOUND)
set(out "${gamerun_out}")

if(NOT out MATCHES "creaturerun: index bytes ([0-9]+) wrong of ([0-9]+)")
  message(FATAL_ERROR "no index report:\n${gamerun_text}")
endif()
message(STATUS "creatures: ${CMAKE_MATCH_0}")
if(NOT CMAKE_MATCH_1 EQUAL 0 OR CMAKE_MATCH_2 LESS 300)
  message(FATAL_ERROR "the AI bodies do not carry their pool slots: ${CMAKE_MATCH_0}")
endif()

if(NOT out MATCHES "creaturerun: jet mode 2 lasted ([0-9.-]+) s")
  message(FATAL_ERROR "no jet report:\n${gamerun_text}")
endif()
message(STATUS "creatures: ${CMAKE_MATCH_0}")
if(CMAKE_MATCH_1 LESS 0.98 OR CMAKE_MATCH_1 GREATER 1.05)
  message(FATAL_ERROR "the afterburner's one-second mode did not last a second: ${CMAKE_MATCH_0}")
endif()

if(NOT out MATCHES "creaturerun: grabbed (-?[0-9]+); after removal held (-?[0-9]+) targeted (-?[0-9]+) faced (-?[0-9]+), held later ([0-9]+)")
  message(FATAL_ERROR "no removal report:\n${gamerun_text}")
endif()
message(STATUS "creatures: ${CMAKE_MATCH_0}")
if(NOT CMAKE_MATCH_1 EQUAL 1 OR NOT CMAKE_MATCH_2 EQUAL 0 OR NOT CMAKE_MATCH_3 EQUAL 0 OR NOT CMAKE_MATCH_4 EQUAL 0
   OR NOT CMAKE_MATCH_5 EQUAL 0)
  message(FATAL_ERROR "a removed robot is still held, targeted or faced: ${CMAKE_MATCH_0}")
endif()

if(NOT out MATCHES "creaturerun: impulse set (-?[0-9]+), over (-?[0-9]+)")
  message(FATAL_ERROR "no impulse report:\n${gamerun_text}")
endif()
message(STATUS "creatures: ${CMAKE_MATCH_0}")
if(NOT CMAKE_MATCH_1 EQUAL 1 OR NOT CMAKE_MATCH_2 EQUAL 1)
  message(FATAL_ERROR "a short impulse on the player did not end once it was back on the ground: ${CMAKE_MATCH_0}")
endif()

if(NOT out MATCHES "creaturerun: shield flash ([0-9.-]+) then ([0-9.-]+)")
  message(FATAL_ERROR "no shield report:\n${gamerun_text}")
endif()
message(STATUS "creatures: ${CMAKE_MATCH_0}")
if(CMAKE_MATCH_1 LESS 0.5 OR CMAKE_MATCH_2 GREATER 0.1 OR CMAKE_MATCH_2 LESS 0)
  message(FATAL_ERROR "the shield's flash did not fade after the hit: ${CMAKE_MATCH_0}")
endif()

if(NOT out MATCHES "creaturerun: box ([0-9]+) top ([0-9.-]+), stood on it ([0-9]+) of ([0-9]+) frames; errors ([0-9]+)")
  message(FATAL_ERROR "no box report:\n${gamerun_text}")
endif()
message(STATUS "creatures: ${CMAKE_MATCH_0}")
if(NOT CMAKE_MATCH_1 EQUAL 1 OR CMAKE_MATCH_3 LESS 30 OR NOT CMAKE_MATCH_5 EQUAL 0)
  message(FATAL_ERROR "the player did not stand on the loose box without an error: ${CMAKE_MATCH_0}")
endif()

if(NOT out MATCHES "creaturerun: spline run over, ai bound (-?[0-9]+)")
  message(FATAL_ERROR "no spline report:\n${gamerun_text}")
endif()
message(STATUS "creatures: ${CMAKE_MATCH_0}")
if(NOT CMAKE_MATCH_1 EQUAL 1)
  message(FATAL_ERROR "the spline run left the player's AI unbound: ${CMAKE_MATCH_0}")
endif()

if(NOT out MATCHES "creaturerun: car active (-?[0-9]+) gap ([0-9.-]+), again moved ([0-9.-]+), stopped (-?[0-9]+)")
  message(FATAL_ERROR "no car report:\n${gamerun_text}")
endif()
message(STATUS "creatures: ${CMAKE_MATCH_0}")
if(NOT CMAKE_MATCH_1 EQUAL 1 OR CMAKE_MATCH_2 LESS 0 OR CMAKE_MATCH_2 GREATER 3.0 OR CMAKE_MATCH_3 LESS 0
   OR CMAKE_MATCH_3 GREATER 0.5 OR NOT CMAKE_MATCH_4 EQUAL 1)
  message(FATAL_ERROR "the switch into the car did not run it where the robot stood, a second one moved it, or back did not stop it: ${CMAKE_MATCH_0}")
endif()

if(NOT out MATCHES "creaturerun: crowded robots ([0-9.-]+) apart, then ([0-9.-]+); radii ([0-9.-]+)")
  message(FATAL_ERROR "no spacing report:\n${gamerun_text}")
endif()
message(STATUS "creatures: ${CMAKE_MATCH_0}")
if(CMAKE_MATCH_1 LESS 0 OR CMAKE_MATCH_1 GREATER 0.5 OR NOT CMAKE_MATCH_2 GREATER CMAKE_MATCH_3)
  message(FATAL_ERROR "two robots stood on one spot were not spaced apart: ${CMAKE_MATCH_0}")
endif()
