# The sample level's crowd, run through the program's glue
# (brindlemark_crowdrun: the game with a watch on the pedestrians, which
# says the most of them alive, drawn and running on any level frame, and
# how many of the crowd's character types have a model). Pedestrians spawn
# on the footpaths and walk round into the camera's draw distance, where
# they are drawn with the civilian's model of boxes, posed by its walk,
# run and standing animations; the player's robot,
# walked into the plaza (S held from frame 700 to 900), is a danger to
# them and they run. The run fails on any warning or error the program
# prints.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/gamerun.cmake)
gamerun_home(${HOME_DIR})
set(keys "")
foreach(f RANGE 700 900)
  string(APPEND keys "${f}:S ")
endforeach()
gamerun("the crowd's run" QUIET TIMEOUT 150
  ENV "BRINDLEMARK_HEADLESS_KEYS=${keys}" BRINDLEMARK_HEADLESS_FRAMES=1500 ARGS Level Sample NOSOUND)
set(out "${gamerun_out}")
if(NOT out MATCHES "crowdrun: alive ([0-9]+) drawn ([0-9]+) running ([0-9]+) modelled ([0-9]+) posed ([0-9]+)")
  message(FATAL_ERROR "no crowd report:\n${gamerun_text}")
endif()
set(alive ${CMAKE_MATCH_1})
set(drawn ${CMAKE_MATCH_2})
set(running ${CMAKE_MATCH_3})
set(modelled ${CMAKE_MATCH_4})
set(posed ${CMAKE_MATCH_5})
message(STATUS "crowd: alive ${alive}, drawn ${drawn}, running ${running}, modelled ${modelled}, posed ${posed}")
if(alive LESS 3)
  message(FATAL_ERROR "only ${alive} pedestrians walked the sample's footpaths")
endif()
# The civilian gives the crowd two types (its two name sets), both with
# the model.
if(modelled LESS 2)
  message(FATAL_ERROR "the crowd's civilian has no model (${modelled} of its types have one)")
endif()
if(drawn LESS 1)
  message(FATAL_ERROR "of ${alive} pedestrians none was drawn")
endif()
# The drawn ones walk, run or stand by their animations, not in the
# model's rest pose.
if(posed LESS 1)
  message(FATAL_ERROR "of ${drawn} pedestrians drawn none was posed by a moving animation")
endif()
if(running LESS 1)
  message(FATAL_ERROR "the robot walked among ${alive} pedestrians and none ran")
endif()
