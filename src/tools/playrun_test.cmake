# The player's robot on the sample level, driven through the program's glue
# by scripted keys (brindlemark_playrun: the game with a watch on the player,
# which says where the player stood on the first and the last level frame
# and how far it went over the ground, in centimetres):
#   - left alone, the robot stands where the level put it;
#   - with W (the left stick pushed forward) held for a second and a half,
#     it walks away from there;
#   - the mouse wheel (the transform button) turns it into its car, the
#     change played to its end on the robot's transform model, and the car
#     rolls on, drawn on each frame with its wheels, up to the plaza's
#     police car, drawn with its own body and wheels;
#     W (the car's gas) held takes it further, and D (the stick right)
#     held with the gas turns it aside.
# Both runs fail on any warning or error the program prints.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/gamerun.cmake)
gamerun_home(${HOME_DIR})

function(play keys)
  set(frames 120)
  if(ARGC GREATER 1)
    set(frames ${ARGV1})
  endif()
  gamerun("keys '${keys}'" QUIET TIMEOUT 120
    ENV "BRINDLEMARK_HEADLESS_KEYS=${keys}" BRINDLEMARK_HEADLESS_FRAMES=${frames} ARGS Level Sample NOSOUND)
  set(out "${gamerun_out}")
  if(NOT out MATCHES "playrun: frame [0-9]+ at -?[0-9]+ -?[0-9]+ -?[0-9]+; frame [0-9]+ at (-?[0-9]+) (-?[0-9]+) (-?[0-9]+); moved ([0-9]+); vehicle ([01]); changing ([0-9]+), transform model to ([0-9]+); car [0-9]+, drawn [0-9]+, wheels [0-9]+")
    message(FATAL_ERROR "keys '${keys}': no player on the level:\n${gamerun_text}")
  endif()
  set(moved ${CMAKE_MATCH_4} PARENT_SCOPE)
  set(end_x ${CMAKE_MATCH_1} PARENT_SCOPE)
  set(end_z ${CMAKE_MATCH_3} PARENT_SCOPE)
  set(in_vehicle ${CMAKE_MATCH_5} PARENT_SCOPE)
  set(changing ${CMAKE_MATCH_6} PARENT_SCOPE)
  set(change_reached ${CMAKE_MATCH_7} PARENT_SCOPE)
  string(REGEX MATCH "car ([0-9]+), drawn ([0-9]+), wheels ([0-9]+)" car "${out}")
  set(car_frames ${CMAKE_MATCH_1} PARENT_SCOPE)
  set(car_drawn ${CMAKE_MATCH_2} PARENT_SCOPE)
  set(car_wheels ${CMAKE_MATCH_3} PARENT_SCOPE)
  string(REGEX MATCH "police drawn ([0-9]+), taxi drawn ([0-9]+) of ([0-9]+)" traffic "${out}")
  set(police_drawn "${CMAKE_MATCH_1}" PARENT_SCOPE)
  set(taxi_drawn "${CMAKE_MATCH_2}" PARENT_SCOPE)
  set(taxi_ready "${CMAKE_MATCH_3}" PARENT_SCOPE)
  set(said "${out}" PARENT_SCOPE)
endfunction()

# Left alone: an empty key script, so that the clock runs on the nominal
# frame period as in the scripted runs (on the real clock a fast headless
# frame leaves the traffic's spawn timers short of running out).
play(" ")
if(moved GREATER 20)
  message(FATAL_ERROR "left alone, the player moved ${moved} cm:\n${said}")
endif()
# The taxi of traffic is out on the roads with its body and wheel models
# from the level's object skins (it keeps out of the camera's sight here).
if(taxi_ready LESS 1)
  message(FATAL_ERROR "left alone, the taxi was never out with its body and wheel models:\n${said}")
endif()

set(keys "")
foreach(f RANGE 20 110)
  string(APPEND keys "${f}:W ")
endforeach()
play("${keys}")
# Walking at its walk speed of 4 m/s, or running, for 1.5 s.
if(moved LESS 300)
  message(FATAL_ERROR "with W held the player moved ${moved} cm only:\n${said}")
endif()

# The car: transformed on frame 20, left to roll, driven with the gas from
# frame 60, and driven with the gas and steered from frame 100.
function(drive extra)
  set(keys "20:WHEEL ${extra}")
  play("${keys}" 180)
  if(NOT in_vehicle EQUAL 1)
    message(FATAL_ERROR "keys '${keys}': the player is not in its vehicle form:\n${said}")
  endif()
  # The change is drawn on the robot's transform model, whose change
  # animation plays to its end.
  if(changing LESS 1 OR change_reached LESS 100)
    message(FATAL_ERROR "keys '${keys}': the change of form played on no transform model (${changing} frames, to ${change_reached}/100):\n${said}")
  endif()
  # The car the player drives is drawn, its model with the robot and its
  # wheels by its vehicle, on every frame it drives in view of the camera
  # behind it.
  if(car_frames LESS 1 OR NOT car_drawn EQUAL car_frames OR NOT car_wheels EQUAL car_frames)
    message(FATAL_ERROR "keys '${keys}': of ${car_frames} frames in the car, its model was drawn on ${car_drawn} and its wheels on ${car_wheels}:\n${said}")
  endif()
  message(STATUS "keys '${keys}': the car drawn on ${car_drawn} of ${car_frames} frames, its wheels on ${car_wheels}")
  # The car drives up to the plaza's patrol, whose physics comes on near
  # it: the police car is drawn with its body and wheels.
  if(police_drawn LESS 1)
    message(FATAL_ERROR "keys '${keys}': the plaza's police car was never drawn with its body and wheels:\n${said}")
  endif()
  set(moved ${moved} PARENT_SCOPE)
  set(end_x ${end_x} PARENT_SCOPE)
  set(end_z ${end_z} PARENT_SCOPE)
  set(said "${said}" PARENT_SCOPE)
endfunction()
drive("")
set(rolled ${moved})
# Started straight from the command line the robot has its own table, not
# the menus': Backspace (the menus' back) leaves it on its feet.
play("20:BACK")
if(NOT in_vehicle EQUAL 0)
  message(FATAL_ERROR "Backspace transformed the robot: the menus' table was left on:\n${said}")
endif()
set(gas "")
foreach(f RANGE 60 170)
  string(APPEND gas "${f}:W ")
endforeach()
drive("${gas}")
set(driven ${moved})
set(straight_x ${end_x})
set(straight_z ${end_z})
math(EXPR more "${driven} - ${rolled}")
if(more LESS 300)
  message(FATAL_ERROR "with the gas held the car went ${driven} cm, rolling alone ${rolled} cm:\n${said}")
endif()
set(steer "${gas}")
foreach(f RANGE 100 170)
  string(APPEND steer "${f}:D ")
endforeach()
drive("${steer}")
math(EXPR dx "${end_x} - ${straight_x}")
math(EXPR dz "${end_z} - ${straight_z}")
math(EXPR apart "${dx} * ${dx} + ${dz} * ${dz}")
# At least 3 m from where the straight run ended.
if(apart LESS 90000)
  message(FATAL_ERROR "steered, the car ended ${dx} ${dz} cm from the straight run's end:\n${said}")
endif()
