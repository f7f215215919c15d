# Robots attacking the player on the sample level (brindlemark_ringrun: the
# game with a watch on two robots made in front of the player, see
# ringrun_test.cpp):
#   - both take the player as their target, each in a slot of its own of the
#     player's ring, which is empty again once they have gone; the player,
#     idle with attackers round it, idles in its combat idle, never while it
#     has none;
#   - the level's AI data is brought up to date every frame;
#   - with the nearer robot standing in the steering's way, the avoidance
#     bends the farther one's move round it;
#   - in the vehicle form, a blast on its last wheel marks that wheel's
#     damage locator and no other.
# The run fails on any warning or error the program prints.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/gamerun.cmake)
gamerun_home(${HOME_DIR})

# A key after the run's end gives it the scripted keys' fixed frame time.
gamerun("the ring's run" QUIET TIMEOUT 120
  ENV "BRINDLEMARK_HEADLESS_KEYS=1000:SPACE" BRINDLEMARK_HEADLESS_FRAMES=240
  ARGS Level Sample NOSOUND)
set(out "${gamerun_out}")
if(NOT out MATCHES "ringrun: slots (-?[0-9]+) (-?[0-9]+); ring frames ([0-9]+) from (-?[0-9]+), same slot ([0-9]+); ring after (-?[0-9]+)")
  message(FATAL_ERROR "no ring report:\n${gamerun_text}")
endif()
message(STATUS "ring: ${CMAKE_MATCH_0}")
if(CMAKE_MATCH_3 LESS 60 OR NOT CMAKE_MATCH_5 EQUAL 0 OR CMAKE_MATCH_1 LESS 0 OR CMAKE_MATCH_2 LESS 0
   OR CMAKE_MATCH_1 EQUAL CMAKE_MATCH_2)
  message(FATAL_ERROR "the two robots did not hold slots of their own in the player's ring: ${CMAKE_MATCH_0}")
endif()
if(NOT CMAKE_MATCH_6 EQUAL -1)
  message(FATAL_ERROR "the robots left and the player's ring kept a slot: ${CMAKE_MATCH_0}")
endif()
if(NOT out MATCHES "ringrun: combat idle ([0-9]+), idle with attackers ([0-9]+), combat idle alone ([0-9]+), idle alone ([0-9]+)")
  message(FATAL_ERROR "no idle report:\n${gamerun_text}")
endif()
message(STATUS "ring: ${CMAKE_MATCH_0}")
if(CMAKE_MATCH_1 LESS 10 OR NOT CMAKE_MATCH_2 EQUAL 0 OR NOT CMAKE_MATCH_3 EQUAL 0 OR CMAKE_MATCH_4 LESS 10)
  message(FATAL_ERROR "the player's combat idle does not follow its attackers: ${CMAKE_MATCH_0}")
endif()
if(NOT out MATCHES "ringrun: level updated ([0-9]+) of ([0-9]+)")
  message(FATAL_ERROR "no level report:\n${gamerun_text}")
endif()
message(STATUS "ring: ${CMAKE_MATCH_0}")
if(CMAKE_MATCH_2 LESS 100 OR NOT CMAKE_MATCH_1 EQUAL CMAKE_MATCH_2)
  message(FATAL_ERROR "the level's AI data was not brought up to date every frame: ${CMAKE_MATCH_0}")
endif()
if(NOT out MATCHES "ringrun: avoided ([0-9]+) before ([0-9]+) after")
  message(FATAL_ERROR "no avoidance report:\n${gamerun_text}")
endif()
message(STATUS "ring: ${CMAKE_MATCH_0}")
if(CMAKE_MATCH_2 LESS 1)
  message(FATAL_ERROR "no robot's move was bent round the robot in its way: ${CMAKE_MATCH_0}")
endif()
if(NOT out MATCHES "ringrun: wheels ([0-9]+) hit (-?[0-9]+) marked ([0-9]+) other ([0-9]+)")
  message(FATAL_ERROR "no wheel report:\n${gamerun_text}")
endif()
message(STATUS "ring: ${CMAKE_MATCH_0}")
if(CMAKE_MATCH_1 LESS 2 OR NOT CMAKE_MATCH_3 EQUAL 1 OR NOT CMAKE_MATCH_4 EQUAL 0)
  message(FATAL_ERROR "the blast on the last wheel did not mark that wheel's locator alone: ${CMAKE_MATCH_0}")
endif()
