# The sample level's physics world, run through the program's glue
# (brindlemark_worldrun: the game with a watch on the world, see
# worldrun_test.cpp). The scene manager builds the world: the ground is its
# static part in group 0, the props are bodies of group 3 with their
# records, flying debris never meets the ground's group pairs as built, the
# three buildings are set up from the building scene's names and the
# projectile pool holds 30. The level's blast beside a prop takes some of
# its energy, and a bullet fired at another ends on it well within its
# life. The run fails on any warning or error the program prints.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/gamerun.cmake)
gamerun_home(${HOME_DIR})
# An empty key script: the clock runs on the nominal frame period, so that
# the bullet's flight takes the same game time however fast the frames go.
gamerun("the world's run" QUIET TIMEOUT 100 ENV BRINDLEMARK_HEADLESS_FRAMES=120 "BRINDLEMARK_HEADLESS_KEYS= "
  ARGS Level Sample NOSOUND)
set(out "${gamerun_out}")
if(NOT out MATCHES "worldrun: manager ([0-9]+) static group (-?[0-9]+) bodies group3 ([0-9]+) other ([0-9]+) debris-static (-?[0-9]+) buildings ([0-9]+) pool ([0-9]+)")
  message(FATAL_ERROR "no world report:\n${gamerun_text}")
endif()
message(STATUS "world: ${CMAKE_MATCH_0}")
if(NOT CMAKE_MATCH_1 EQUAL 1 OR NOT CMAKE_MATCH_2 EQUAL 0)
  message(FATAL_ERROR "the sample level has no scene manager with its ground in group 0: ${CMAKE_MATCH_0}")
endif()
if(CMAKE_MATCH_3 LESS 2 OR NOT CMAKE_MATCH_4 EQUAL 0)
  message(FATAL_ERROR "the sample's props are not all bodies of group 3: ${CMAKE_MATCH_0}")
endif()
if(NOT CMAKE_MATCH_5 EQUAL 0)
  message(FATAL_ERROR "flying debris meets the static world: ${CMAKE_MATCH_0}")
endif()
if(NOT CMAKE_MATCH_6 EQUAL 3 OR NOT CMAKE_MATCH_7 EQUAL 30)
  message(FATAL_ERROR "the sample's buildings or projectile pool are not set up: ${CMAKE_MATCH_0}")
endif()
if(NOT out MATCHES "worldrun blast: ([0-9]+) energy ([-0-9.]+) ([-0-9.]+) shot (-?[0-9]+) miss ([-0-9.]+)")
  message(FATAL_ERROR "no blast report:\n${gamerun_text}")
endif()
message(STATUS "world: ${CMAKE_MATCH_0}")
if(NOT CMAKE_MATCH_1 EQUAL 1 OR NOT CMAKE_MATCH_3 LESS CMAKE_MATCH_2)
  message(FATAL_ERROR "the blast beside a prop took none of its energy: ${CMAKE_MATCH_0}")
endif()
# It ends on the prop's surface, a unit or so from its centre.
if(CMAKE_MATCH_4 LESS 1 OR CMAKE_MATCH_5 LESS 0 OR CMAKE_MATCH_5 GREATER 2.5)
  message(FATAL_ERROR "the bullet fired at a prop did not end on it: ${CMAKE_MATCH_0}")
endif()
