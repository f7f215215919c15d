# The sample played through by recorded pad input (brindlemark_playthrough:
# the game with a watch that says each milestone of the play as it is first
# reached, in order, read from the game's state). Headless, on the scripted
# run's fixed frame time, from the frontend: four presses of Enter bring the
# cube round to the level select face and a fifth plays the level it offers;
# then the left stick held forward walks the player into the mission's ring,
# where the enemy the mission spawns comes for it.
# The run must reach every milestone in MILESTONES, in order, in the level
# LEVEL, and fails on any warning or error the program prints.
# SLOW: how many times longer a run may take (ThreadSanitizer's build).
if(NOT SLOW)
  set(SLOW 1)
endif()
math(EXPR run_timeout "400 * ${SLOW}")
set(ENV{ASAN_OPTIONS} "strict_string_checks=1")
set(ENV{BRINDLEMARK_BACKEND} headless)
set(ENV{HOME} ${HOME_DIR})
set(ENV{XDG_DOCUMENTS_DIR} ${HOME_DIR}/Documents)
set(ENV{XDG_CACHE_HOME} ${HOME_DIR}/.cache)
set(ENV{XDG_RUNTIME_DIR} ${HOME_DIR})
file(REMOVE_RECURSE ${HOME_DIR})
file(MAKE_DIRECTORY ${HOME_DIR})

# The recorded input, by game frame: the frontend's presses, then the walk.
set(keys "60:RETURN 120:RETURN 180:RETURN 240:RETURN 300:RETURN")
foreach(f RANGE 420 520)
  string(APPEND keys " ${f}:W")
endforeach()
set(ENV{BRINDLEMARK_HEADLESS_KEYS} "${keys}")
set(ENV{BRINDLEMARK_HEADLESS_FRAMES} ${FRAMES})
execute_process(COMMAND ${PROGRAM} PATH ${DATA_DIR} NOSOUND
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT ${run_timeout})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "exit '${result}'\n${out}${err}")
endif()
string(REGEX MATCH "[^\n]*(VxWarning|VxError|AddressSanitizer|LeakSanitizer|ThreadSanitizer|runtime error)[^\n]*" bad "${out}${err}")
if(bad)
  message(FATAL_ERROR "the play reported: ${bad}\n${out}${err}")
endif()
string(REGEX MATCHALL "playthrough: milestone [a-z]+" said "${out}")
string(REPLACE "playthrough: milestone " "" said "${said}")
if(NOT said STREQUAL "${MILESTONES}")
  message(FATAL_ERROR "the play reached the milestones '${said}', not '${MILESTONES}':\n${out}${err}")
endif()
if(NOT out MATCHES "playthrough: level ${LEVEL},")
  message(FATAL_ERROR "the level chosen on the frontend is not ${LEVEL}:\n${out}${err}")
endif()
message(STATUS "${out}")
