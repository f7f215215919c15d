# Runs the game headless on the sample data folder into one of its levels
# and checks that the last frame draws it: with ARGS ("Level;Sample") the
# start-up loads the level itself; with KEYS (scripted presses of Enter
# through the cube's pages) the frontend loads first and the level chosen
# on it after. The level load runs on the background worker while the main
# thread draws the loading screen (its prompt font, the sound loader's
# wanted samples: a level with a cut-scene and its sound), so in the
# ThreadSanitizer build (tools/test --tsan) any report of theirs fails the
# run, as any warning or error it prints does.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/gamerun.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/scenedraws.cmake)
gamerun_home(${HOME_DIR} FRESH)
set(calls ${HOME_DIR}/last_frame_calls.txt)
set(env BRINDLEMARK_HEADLESS_FRAMES=${FRAMES} BRINDLEMARK_CALL_LOG=${calls})
if(KEYS)
  list(APPEND env "BRINDLEMARK_HEADLESS_KEYS=${KEYS}")
endif()
gamerun("the run into the level (${ARGS}${KEYS})" QUIET TIMEOUT 240 ENV ${env} ARGS ${ARGS})
file(STRINGS ${calls} draws REGEX "^(DrawIndexedPrimitive|SetIndices)\\(")
count_sample_draws("${draws}")
if(others OR props LESS 2 OR quads LESS 1 OR sides LESS 1)
  message(FATAL_ERROR "the level did not load: the last frame draws ${quads} quads, ${sides} buildings, "
                      "${props} props and other strips '${others}'\n${gamerun_text}")
endif()
