# Runs the program headless for a few frames and checks that it came up
# through the PC start-up: exit code 0 once the queued close ends it, and
# the settings file written in the folders the game's start-up list names.
file(REMOVE_RECURSE ${HOME_DIR})
file(MAKE_DIRECTORY ${HOME_DIR})
set(ENV{BRINDLEMARK_BACKEND} headless)
set(ENV{BRINDLEMARK_HEADLESS_FRAMES} 30)
set(ENV{HOME} ${HOME_DIR})
set(ENV{XDG_DOCUMENTS_DIR} ${HOME_DIR}/Documents)
set(ENV{XDG_CACHE_HOME} ${HOME_DIR}/.cache)
set(ENV{XDG_RUNTIME_DIR} ${HOME_DIR})
execute_process(COMMAND ${PROGRAM} PATH ${DATA_DIR}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 25)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "expected exit code 0, got '${result}'\n${out}${err}")
endif()
set(settings ${HOME_DIR}/Documents/MARROWICK/Korvane/pcconfig.txt)
if(NOT EXISTS ${settings})
  message(FATAL_ERROR "the start-up wrote no settings file at ${settings}\n${out}${err}")
endif()
file(READ ${settings} text)
if(NOT text MATCHES "SpeedBlurEnabled +1")
  message(FATAL_ERROR "the settings file does not hold the start-up's values:\n${text}")
endif()
