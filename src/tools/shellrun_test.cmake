# Shells and a shot going off on the sample's buildings (brindlemark_shellrun:
# the game with a watch on them, see shellrun_test.cpp). A bullet fired from
# inside the brick building goes off at its muzzle and damages the section
# it was in more than the building's far side; an artillery shell of two
# seconds' flight lands on the roof it was aimed at and damages the section
# under it most; a mortar shell calls down a falling mortar from 80 above
# the tower's roof, which comes down on the roof (not through it) and
# damages the tower's top section most. The run fails on any warning or error the
# program prints.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/gamerun.cmake)
gamerun_home(${HOME_DIR})
# An empty key script: the clock runs on the nominal frame period, so the
# shells' flight times are game time however fast frames go.
gamerun("the shells' run" QUIET TIMEOUT 120 ENV BRINDLEMARK_HEADLESS_FRAMES=420 "BRINDLEMARK_HEADLESS_KEYS= "
  ARGS Level Sample NOSOUND)

gamerun_report("shellrun inside: muzzle (-?[0-9]+) off ([-0-9.]+) section (-?[0-9]+) farthest (-?[0-9]+)" inside)
if(NOT m1 EQUAL 1 OR m2 GREATER 0.5)
  message(FATAL_ERROR "the shot fired inside the building did not go off at its muzzle: ${line}")
endif()
if(m3 LESS 1 OR NOT m4 LESS m3)
  message(FATAL_ERROR "the shot inside did not damage its own section most: ${line}")
endif()

gamerun_report("shellrun artillery: fired ([0-9]+) frames (-?[0-9]+) aim off ([-0-9.]+) section (-?[0-9]+) farthest (-?[0-9]+)" artillery)
if(NOT m1 EQUAL 1 OR m2 LESS 2 OR m3 GREATER 0.5)
  message(FATAL_ERROR "the artillery shell did not fly and land on its roof: ${line}")
endif()
if(m4 LESS 1 OR NOT m5 LESS m4)
  message(FATAL_ERROR "the artillery shell did not damage the section under it most: ${line}")
endif()

gamerun_report("shellrun mortar: fired ([0-9]+) shell ended ([0-9]+) falling ([0-9]+) start off ([-0-9.]+) frames (-?[0-9]+) off ([-0-9.]+) at y [-0-9.]+ roof [-0-9.]+ section (-?[0-9]+) farthest (-?[0-9]+)" mortar)
if(NOT m1 EQUAL 1 OR NOT m2 EQUAL 1 OR NOT m3 EQUAL 1 OR m4 GREATER 0.5)
  message(FATAL_ERROR "the mortar shell did not call down a falling mortar from 80 above its aim: ${line}")
endif()
if(m5 LESS 1 OR m6 GREATER 1.0 OR m7 LESS 1 OR NOT m8 LESS m7)
  message(FATAL_ERROR "the falling mortar did not come down on the roof and damage the top section most: ${line}")
endif()
