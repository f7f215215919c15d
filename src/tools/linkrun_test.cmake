# What the game's folders ask of one another, seen in play on the sample's
# lights level (the sample level with its road junction's traffic lights)
# through the program's glue (brindlemark_linkrun: the game with a
# watch on the links, see linkrun_test.cpp). A car left without energy
# beside the crate burns, blows up with the car explosion and hurts the
# crate, and its tyres and shockwave run as one-shot emitters that end;
# the road junction finds its three light poles among the physics objects
# and the flow manager draws a lamp on each; a player-driven car rams the
# barrel and the barrel's speed is clamped to the ram's; a
# weapon's grenade flies as a physics shot, not as a flying record, and the
# weapon's cap of one live shot holds its reload; the player's
# "DAMAGELOCATOR ALL" becomes its model's nodes at the first hit, which arms
# a locator and starts its effect; a cut-scene character named after the
# level's placed AI character takes that character's model as the level's AI
# data comes in. The run fails on any warning or error
# the program prints.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/gamerun.cmake)
gamerun_home(${HOME_DIR})
# The scripted key gives the run its fixed frame time; it comes after the end.
gamerun("the links' run" QUIET TIMEOUT 120
  ENV "BRINDLEMARK_HEADLESS_KEYS=2000:Q" BRINDLEMARK_HEADLESS_FRAMES=400 ARGS Level SampleLights NOSOUND)

gamerun_report("linkrun wreck: made ([0-9]+) burned ([0-9]+) exploded ([0-9]+) wrecked ([0-9]+) crate ([-0-9.]+) ([-0-9.]+)" wreck)
if(NOT m1 EQUAL 1 OR NOT m2 EQUAL 1 OR m3 LESS 1 OR NOT m4 EQUAL 1)
  message(FATAL_ERROR "the car without energy did not burn, blow up and end wrecked: ${line}")
endif()
if(NOT m6 LESS m5)
  message(FATAL_ERROR "the wreck's explosion took none of the crate's energy: ${line}")
endif()

gamerun_report("linkrun oneshots: most ([0-9]+) left (-?[0-9]+)" oneshots)
if(m1 LESS 1 OR NOT m2 EQUAL 0)
  message(FATAL_ERROR "the wreck's tyres and shockwave did not run as emitters of their own that end: ${line}")
endif()

gamerun_report("linkrun lights: poles ([0-9-]+) drawn ([0-9]+)" lights)
if(NOT m1 EQUAL 3 OR NOT m2 EQUAL 3)
  message(FATAL_ERROR "the junction's three poles were not found or their lamps not drawn: ${line}")
endif()

gamerun_report("linkrun ram: made ([0-9]+) clamps ([0-9]+) over ([0-9]+)" ram)
if(NOT m1 EQUAL 1 OR m2 LESS 1 OR NOT m3 EQUAL 0)
  message(FATAL_ERROR "the ram did not clamp the barrel's speed: ${line}")
endif()

gamerun_report("linkrun shot: physics (-?[0-9]+) flames (-?[0-9]+) capped (-?[0-9]+)" shot)
if(NOT m1 EQUAL 1 OR NOT m2 EQUAL 0)
  message(FATAL_ERROR "the grenade did not fly as a physics shot: ${line}")
endif()
if(NOT m3 EQUAL 1)
  message(FATAL_ERROR "the weapon's live-shot cap did not hold its reload: ${line}")
endif()

gamerun_report("linkrun locators: count (-?[0-9]+) nodes (-?[0-9]+) armed ([0-9]+) played ([0-9]+)" locators)
if(m2 LESS 1 OR NOT m1 EQUAL m2)
  message(FATAL_ERROR "DAMAGELOCATOR ALL did not become the model's nodes: ${line}")
endif()
if(m3 LESS 1 OR m4 LESS 1)
  message(FATAL_ERROR "the blast beside the robot armed no locator or started no effect: ${line}")
endif()

gamerun_report("linkrun guard: binding ([0-9]+) model ([0-9]+)" guard)
if(NOT m1 EQUAL 1 OR NOT m2 EQUAL 1)
  message(FATAL_ERROR "the cut-scene character of the placed AI character got no model: ${line}")
endif()
