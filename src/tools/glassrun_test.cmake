# The buildings' glass on the sample (brindlemark_glassrun: the game with a
# watch that gives the buildings the level's PART type as their glass and
# blasts a section of each building sixty times, see glassrun_test.cpp).
# Each broken wall face starts the glass as a one-shot: the PART emitters
# live rise with the blasts (the type's on and off times, 5 s, hold each
# one a while), are back to the level's own once the level has run on, and
# one more effect starts.
# The run fails on any warning or error the program prints.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/gamerun.cmake)
gamerun_home(${HOME_DIR})
# An empty key script: the clock runs on the nominal frame period, so the
# seven seconds after the last blast are game time however fast frames go.
gamerun("the glass run" QUIET TIMEOUT 120 ENV BRINDLEMARK_HEADLESS_FRAMES=710 "BRINDLEMARK_HEADLESS_KEYS= "
  ARGS Level Sample NOSOUND)
set(out "${gamerun_out}")
if(NOT out MATCHES "glassrun: glass type (-?[0-9]+), blasts ([0-9]+), emitters at the start (-?[0-9]+), most ([0-9]+), at the end (-?[0-9]+), one more (-?[0-9]+)")
  message(FATAL_ERROR "no glass report:\n${gamerun_text}")
endif()
message(STATUS "glass: ${CMAKE_MATCH_0}")
if(CMAKE_MATCH_1 LESS 0 OR NOT CMAKE_MATCH_2 EQUAL 60)
  message(FATAL_ERROR "the buildings got no glass type or were not blasted: ${CMAKE_MATCH_0}")
endif()
math(EXPR risen "${CMAKE_MATCH_4} - ${CMAKE_MATCH_3}")
if(risen LESS 3)
  message(FATAL_ERROR "the blasts started no glass: ${CMAKE_MATCH_0}")
endif()
if(NOT CMAKE_MATCH_5 EQUAL CMAKE_MATCH_3 OR NOT CMAKE_MATCH_6 EQUAL 1)
  message(FATAL_ERROR "the glass did not end and free its emitters: ${CMAKE_MATCH_0}")
endif()
