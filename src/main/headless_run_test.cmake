# Runs the program headless for a few frames and checks that it came up
# through the PC start-up: exit code 0 once the queued close ends it, and
# the settings file written in the folders the game's start-up list names.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/gamerun.cmake)
gamerun_home(${HOME_DIR} FRESH)
gamerun("the headless run" TIMEOUT 25 ENV BRINDLEMARK_HEADLESS_FRAMES=30)
# The run says that it ran and where its reports went.
if(NOT gamerun_out MATCHES "brindlemark: ran 30 frames of the level [A-Za-z]+ and ended; warnings and errors")
  message(FATAL_ERROR "the run did not say how it ended:\n${gamerun_text}")
endif()
set(settings ${HOME_DIR}/Documents/MARROWICK/Korvane/pcconfig.txt)
if(NOT EXISTS ${settings})
  message(FATAL_ERROR "the start-up wrote no settings file at ${settings}\n${gamerun_text}")
endif()
file(READ ${settings} text)
if(NOT text MATCHES "SpeedBlurEnabled +1")
  message(FATAL_ERROR "the settings file does not hold the start-up's values:\n${text}")
endif()
