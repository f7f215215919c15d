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
# SLOW: how many times longer a run may take (ThreadSanitizer's build).
if(NOT SLOW)
  set(SLOW 1)
endif()
math(EXPR run_timeout "150 * ${SLOW}")
set(ENV{ASAN_OPTIONS} "strict_string_checks=1")
set(ENV{BRINDLEMARK_BACKEND} headless)
set(ENV{HOME} ${HOME_DIR})
set(ENV{XDG_DOCUMENTS_DIR} ${HOME_DIR}/Documents)
set(ENV{XDG_CACHE_HOME} ${HOME_DIR}/.cache)
set(ENV{XDG_RUNTIME_DIR} ${HOME_DIR})
file(MAKE_DIRECTORY ${HOME_DIR})
set(keys "")
foreach(f RANGE 700 900)
  string(APPEND keys "${f}:S ")
endforeach()
set(ENV{BRINDLEMARK_HEADLESS_KEYS} "${keys}")
set(ENV{BRINDLEMARK_HEADLESS_FRAMES} 1500)
execute_process(COMMAND ${PROGRAM} PATH ${DATA_DIR} Level Sample NOSOUND
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT ${run_timeout})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "exit '${result}'\n${out}${err}")
endif()
string(REGEX MATCH "[^\n]*(VxWarning|VxError|AddressSanitizer|LeakSanitizer|ThreadSanitizer|runtime error)[^\n]*" bad "${out}${err}")
if(bad)
  message(FATAL_ERROR "the run reported: ${bad}\n${out}${err}")
endif()
if(NOT out MATCHES "crowdrun: alive ([0-9]+) drawn ([0-9]+) running ([0-9]+) modelled ([0-9]+) posed ([0-9]+)")
  message(FATAL_ERROR "no crowd report:\n${out}${err}")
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
