# Mission modules in the running game (brindlemark_missionrun: the game
# with a watch that makes modules as a level script does and notes what the
# game makes of them, see missionrun_test.cpp). Two runs on the sample:
#   - on the frontend, past the press-start page: the cube's prompt bar is
#     printed, opaque white, with its "Select" line;
#   - on the level: the HUD's counter elements show the drone counter's
#     and the damage counter's texts; in the plaza's trigger the data
#     spark's transform block holds and the transform key (40) leaves the
#     player a robot, and out of it the block runs out; the crate the data
#     spark watches, in the player's hands, is counted on the drone counter,
#     whose text then says "1 of 4", and in his hands takes no damage but
#     from hits and throws; the barrel's spark released leaves the crate in
#     his hands, the crate's own spark released makes him let it go; loose
#     pieces go when the level's
#     controller unloads a character; the AA
#     gun made at the offer ring fires a rocket toward the player, its
#     shots carrying the gun vehicle's velocity as their motion; the
#     dragnet's geom takes group 7, then 4, without its world-contacts mark;
#     the radar keeps the player's blip the controller shows (kind 24) and
#     the offer ring's current-ring blip (kind 22), both of size 1.0, and a
#     key location's ring (kind 12) of its radius over the radar's range;
#     the homing jet's shot takes the player's body as its target and
#     flies for the enemies' side (2); paused
#     while a camera path runs the HUD keeps the requested windows, and
#     paused after it the pause set.
# The runs fail on any warning or error the program prints.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/gamerun.cmake)
gamerun_home(${HOME_DIR} FRESH)
gamerun("the frontend's run" QUIET TIMEOUT 120
  ENV "BRINDLEMARK_HEADLESS_KEYS=60:RETURN" BRINDLEMARK_HEADLESS_FRAMES=160 ARGS NOSOUND)
set(out "${gamerun_out}")
if(NOT out MATCHES "missionrun: prompt bar lines ([0-9]+) '([^']*)'")
  message(FATAL_ERROR "no prompt bar report:\n${gamerun_text}")
endif()
message(STATUS "frontend: ${CMAKE_MATCH_0}")
if(CMAKE_MATCH_1 LESS 10)
  message(FATAL_ERROR "the cube drew no prompt bar: ${CMAKE_MATCH_0}")
endif()

gamerun_home(${HOME_DIR} FRESH)
set(keys "40:WHEEL")
gamerun("the level's run" QUIET TIMEOUT 200
  ENV "BRINDLEMARK_HEADLESS_KEYS=${keys}" BRINDLEMARK_HEADLESS_FRAMES=1000 ARGS Level Sample NOSOUND)
set(out "${gamerun_out}")
function(report pattern what)
  if(NOT out MATCHES "${pattern}")
    message(FATAL_ERROR "no ${what} report:\n${gamerun_text}")
  endif()
  message(STATUS "${CMAKE_MATCH_0}")
  set(m1 "${CMAKE_MATCH_1}" PARENT_SCOPE)
  set(m2 "${CMAKE_MATCH_2}" PARENT_SCOPE)
  set(m3 "${CMAKE_MATCH_3}" PARENT_SCOPE)
  set(m4 "${CMAKE_MATCH_4}" PARENT_SCOPE)
  set(m5 "${CMAKE_MATCH_5}" PARENT_SCOPE)
  set(m6 "${CMAKE_MATCH_6}" PARENT_SCOPE)
  set(line "${CMAKE_MATCH_0}" PARENT_SCOPE)
endfunction()
report("missionrun: drones text '([^']*)' counted '([^']*)' damage text '([^']*)'" "counter text")
if(NOT m1 MATCHES "^0 of 4 drones$" OR NOT m2 MATCHES "^1 of 4 drones$" OR NOT m3 MATCHES "^Damage [0-9]+%$")
  message(FATAL_ERROR "the HUD did not show the mission counters' texts: ${line}")
endif()
report("missionrun: transform block inside (-?[0-9]+) transformed inside (-?[0-9]+) block after (-?[0-9]+)" "trigger")
if(NOT m1 EQUAL 1 OR NOT m2 EQUAL 0 OR NOT m3 EQUAL 0)
  message(FATAL_ERROR "the data spark's trigger did not block transforming while the player stood in it: ${line}")
endif()
report("missionrun: crate picked (-?[0-9]+) counted (-?[0-9]+)" "crate")
if(NOT m1 EQUAL 1 OR NOT m2 EQUAL 1)
  message(FATAL_ERROR "the picked-up crate was not counted: ${line}")
endif()
report("missionrun: held crate scales special ([-0-9.]+) collision ([-0-9.]+) projectile ([-0-9.]+)" "held scales")
if(NOT m1 EQUAL 0 OR NOT m2 EQUAL 25 OR NOT m3 EQUAL 0)
  message(FATAL_ERROR "the crate in the player's hands kept damage it should not take: ${line}")
endif()
report("missionrun: barrel watched (-?[0-9]+) crate kept (-?[0-9]+) crate dropped (-?[0-9]+)" "release")
if(NOT m1 EQUAL 1 OR NOT m2 EQUAL 1 OR NOT m3 EQUAL 1)
  message(FATAL_ERROR "a module's released object made the wrong creatures let go: ${line}")
endif()
report("missionrun: loose pieces (-?[0-9]+) then (-?[0-9]+)" "loose pieces")
if(NOT m1 EQUAL 2 OR NOT m2 EQUAL 0)
  message(FATAL_ERROR "the controller's unload left the loose pieces: ${line}")
endif()
report("missionrun: gun spawned (-?[0-9]+) shots (-?[0-9]+) aim ([-0-9.]+) motion off ([-0-9.]+)" "gun")
if(NOT m1 EQUAL 1 OR m2 LESS 1 OR m3 LESS 0.9)
  message(FATAL_ERROR "the AA gun did not fire at the player: ${line}")
endif()
if(m4 LESS 0 OR m4 GREATER 0.5)
  message(FATAL_ERROR "the AA gun's shots did not carry its vehicle's motion: ${line}")
endif()
report("missionrun: dragnet made (-?[0-9]+) group (-?[0-9]+) then (-?[0-9]+) world contacts (-?[0-9]+)" "dragnet")
if(NOT m1 EQUAL 1 OR NOT m2 EQUAL 7 OR NOT m3 EQUAL 4 OR NOT m4 EQUAL 0)
  message(FATAL_ERROR "the dragnet's geom did not take its groups: ${line}")
endif()
report("missionrun: jet homing shot (-?[0-9]+) side (-?[0-9]+)" "jet")
if(NOT m1 EQUAL 1)
  message(FATAL_ERROR "no jet shot homed on the player: ${line}")
endif()
if(NOT m2 EQUAL 2)
  message(FATAL_ERROR "the enemy jet's shot was fired for the player's side: ${line}")
endif()
report("missionrun: radar player blip (-?[0-9]+) ([-0-9.]+) ring blip (-?[0-9]+) ([-0-9.]+) key blip (-?[0-9]+) [-0-9.]+ of [-0-9.]+ sized (-?[0-9]+)" "radar")
if(NOT m1 EQUAL 24 OR NOT m2 EQUAL 1 OR NOT m3 EQUAL 22 OR NOT m4 EQUAL 1 OR NOT m5 EQUAL 12 OR NOT m6 EQUAL 1)
  message(FATAL_ERROR "the missions' radar blips are missing or wrongly sized: ${line}")
endif()
report("missionrun: path started (-?[0-9]+) paused frames (-?[0-9]+) kept requested (-?[0-9]+) pause set after (-?[0-9]+)" "camera path")
if(NOT m1 EQUAL 1 OR m2 LESS 1 OR NOT m3 EQUAL 1 OR NOT m4 EQUAL 1)
  message(FATAL_ERROR "the pause did not follow the camera path: ${line}")
endif()
