# The robots' vehicle forms through a parts reset on the sample
# (brindlemark_formrun: the game with a watch on the forms, see
# formrun_test.cpp). Started on the level, the robot changes into its car
# (the wheel); after it has driven a while a General mission module made by
# the watch resets the play in full, which makes the player again and clears
# the level's vehicles but the persistent ones; the new robot changes into
# its car and back. No form ever holds a vehicle its slot no longer has,
# the new robot's car drives, and the car's vehicle is never drawn while the
# robot is in the middle of its change. The physics kit's scene-object
# calls answer for a scene object the level's data finds (the camera's start,
# 4 units back). The run fails on any warning or
# error the program prints.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/gamerun.cmake)
gamerun_home(${HOME_DIR})
set(keys "20:WHEEL 200:WHEEL 330:WHEEL")
gamerun("the forms' run" QUIET TIMEOUT 120
  ENV "BRINDLEMARK_HEADLESS_KEYS=${keys}" BRINDLEMARK_HEADLESS_FRAMES=450 ARGS Level Sample NOSOUND)
set(out "${gamerun_out}")
if(NOT out MATCHES "formrun: car ([0-9]+) frames before the reset, reset sent ([01]), done ([01]), car ([0-9]+) frames after, on foot ([0-9]+) frames after it")
  message(FATAL_ERROR "no forms report:\n${gamerun_text}")
endif()
message(STATUS "forms: ${CMAKE_MATCH_0}")
if(CMAKE_MATCH_1 LESS 20 OR NOT CMAKE_MATCH_2 EQUAL 1 OR NOT CMAKE_MATCH_3 EQUAL 1)
  message(FATAL_ERROR "the player's car and the reset did not both come: ${CMAKE_MATCH_0}")
endif()
if(CMAKE_MATCH_4 LESS 20 OR CMAKE_MATCH_5 LESS 20)
  message(FATAL_ERROR "after the reset the new robot did not drive its car and change back: ${CMAKE_MATCH_0}")
endif()
if(NOT out MATCHES "formrun forms: checked ([0-9]+), holding a released vehicle ([0-9]+); change frames ([0-9]+), vehicle drawn in them ([0-9]+), drawn in the car ([0-9]+)")
  message(FATAL_ERROR "no form check report:\n${gamerun_text}")
endif()
message(STATUS "forms: ${CMAKE_MATCH_0}")
if(CMAKE_MATCH_1 LESS 100 OR NOT CMAKE_MATCH_2 EQUAL 0)
  message(FATAL_ERROR "a form held a vehicle its slot no longer has: ${CMAKE_MATCH_0}")
endif()
if(CMAKE_MATCH_3 LESS 10 OR NOT CMAKE_MATCH_4 EQUAL 0 OR CMAKE_MATCH_5 LESS 20)
  message(FATAL_ERROR "the car's vehicle was drawn in the robot's change, or not in the car: ${CMAKE_MATCH_0}")
endif()
if(NOT out MATCHES "formrun kit: exists 1, named CameraStart, at z -4.0")
  message(FATAL_ERROR "the physics kit's scene-object calls do not see the level's objects:\n${out}")
endif()
