# The game on the sample data folder, headless, started on the frontend and
# driven by scripted presses of Enter through the cube's pages (each page
# turn plays the frontend's cut-scene) into the level chosen there, under a
# watch on the console (brindlemark_consolerun): a warning on any channel
# opens the console's pane over the game, where it stays. The run must reach
# the level with the pane never opened, and print no warning or error.
# SLOW: how many times longer a run may take (ThreadSanitizer's build).
if(NOT SLOW)
  set(SLOW 1)
endif()
math(EXPR run_timeout "240 * ${SLOW}")
set(ENV{ASAN_OPTIONS} "strict_string_checks=1")
set(ENV{BRINDLEMARK_BACKEND} headless)
set(ENV{HOME} ${HOME_DIR})
set(ENV{XDG_DOCUMENTS_DIR} ${HOME_DIR}/Documents)
set(ENV{XDG_RUNTIME_DIR} ${HOME_DIR})
file(REMOVE_RECURSE ${HOME_DIR})
file(MAKE_DIRECTORY ${HOME_DIR})
set(ENV{BRINDLEMARK_HEADLESS_KEYS} "60:RETURN 120:RETURN 180:RETURN 240:RETURN 300:RETURN")
set(ENV{BRINDLEMARK_HEADLESS_FRAMES} 500)
execute_process(COMMAND ${PROGRAM} PATH ${DATA_DIR}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT ${run_timeout})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "exit '${result}'\n${out}${err}")
endif()
string(REGEX MATCH "[^\n]*(VxWarning|VxError|AddressSanitizer|LeakSanitizer|ThreadSanitizer|runtime error)[^\n]*" bad "${out}${err}")
if(bad)
  message(FATAL_ERROR "the run reported: ${bad}\n${out}${err}")
endif()
if(NOT out MATCHES "consolerun: level ")
  message(FATAL_ERROR "the run did not reach a level from the frontend:\n${out}${err}")
endif()
string(REGEX MATCH "consolerun: the console opened at [^\n]*" opened "${out}")
if(opened OR NOT out MATCHES "consolerun: the console stayed hidden")
  message(FATAL_ERROR "the console's pane opened over the game: ${opened}\n${out}${err}")
endif()
