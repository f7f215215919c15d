# The game on the sample data folder, headless, started on the frontend and
# driven by scripted presses of Enter through the cube's pages (each page
# turn plays the frontend's cut-scene) into the level chosen there, under a
# watch on the console (brindlemark_consolerun): a warning on any channel
# opens the console's pane over the game, where it stays. The run must reach
# the level with the pane never opened, and print no warning or error.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/gamerun.cmake)
gamerun_home(${HOME_DIR} FRESH)
gamerun("the run from the frontend" QUIET TIMEOUT 240
  ENV "BRINDLEMARK_HEADLESS_KEYS=60:RETURN 120:RETURN 180:RETURN 240:RETURN 300:RETURN" BRINDLEMARK_HEADLESS_FRAMES=500)
set(out "${gamerun_out}")
if(NOT out MATCHES "consolerun: level ")
  message(FATAL_ERROR "the run did not reach a level from the frontend:\n${gamerun_text}")
endif()
string(REGEX MATCH "consolerun: the console opened at [^\n]*" opened "${out}")
if(opened OR NOT out MATCHES "consolerun: the console stayed hidden")
  message(FATAL_ERROR "the console's pane opened over the game: ${opened}\n${gamerun_text}")
endif()
