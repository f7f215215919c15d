# The game on the sample data folder, headless, starts on the frontend and
# is driven by scripted key presses (one press of Enter a second): start,
# "Play", "Story", "Lumari" bring the cube round to the level select face,
# and a last press plays the level it offers first, the first story level
# of the chosen side. Checked from the last frame's device calls:
#   - stopped on the level select face, the frame draws the cube and the
#     chosen level's picture and name plate (the frontend draws its objects
#     itself: every object of its scene is an indexed strip of 26 triangles,
#     the nth starting at index 28 n);
#   - after the last press the chosen level has loaded: the frame draws the
#     sample scene (its ground, buildings and both marked props), no
#     object of the frontend and each of the player robot's seven parts
#     once (the game camera follows it from behind).
# Down to Quit on the main page and Enter ends the program.
# The runs fail on any warning or error the program prints.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/gamerun.cmake)
gamerun_home(${HOME_DIR} FRESH)
set(calls ${HOME_DIR}/last_frame_calls.txt)

function(run_script keys frames)
  file(REMOVE ${calls})
  gamerun("keys '${keys}'" QUIET TIMEOUT 240
    ENV "BRINDLEMARK_HEADLESS_KEYS=${keys}" BRINDLEMARK_HEADLESS_FRAMES=${frames} BRINDLEMARK_CALL_LOG=${calls})
  file(STRINGS ${calls} draws REGEX "^(DrawIndexedPrimitive|SetIndices)\\(")
  set(draws "${draws}" PARENT_SCOPE)
endfunction()

# The frontend scene's objects by their place in the scene.
set(cube 0)
set(picture 7)
set(name_plate 8)

run_script("60:RETURN 120:RETURN 180:RETURN 240:RETURN" 400)
set(drawn "")
foreach(d IN LISTS draws)
  if(d MATCHES ", ([0-9]+), 26\\)$")
    math(EXPR object "${CMAKE_MATCH_1} / 28")
    list(APPEND drawn ${object})
  endif()
endforeach()
foreach(object ${cube} ${picture} ${name_plate})
  list(FIND drawn ${object} at)
  if(at EQUAL -1)
    message(FATAL_ERROR "on the level select face the frame does not draw the frontend's object ${object}:\n${draws}")
  endif()
endforeach()

run_script("60:RETURN 120:RETURN 180:RETURN 240:RETURN 300:RETURN" 500)
include(${CMAKE_CURRENT_LIST_DIR}/scenedraws.cmake)
count_sample_draws("${draws}")
# The two props and any PART chips of the plaza, which use the red prop's
# model; the player robot stands at its start placement in front of the
# game camera, which follows it, so each of its seven parts is drawn.
if(others OR props LESS 2 OR NOT parts EQUAL 7 OR quads LESS 1 OR sides LESS 1)
  message(FATAL_ERROR "the level chosen on the frontend did not load: the last frame draws ${quads} quads, "
                      "${sides} buildings, ${props} props, ${parts} character parts and other strips '${others}'\n${draws}")
endif()

# Down to the main page's Quit and Enter: the program ends there, with 0,
# long before the frame limit would end it (which says so in a line).
gamerun("the frontend's Quit" QUIET TIMEOUT 120
  ENV "BRINDLEMARK_HEADLESS_KEYS=60:RETURN 120:DOWN 180:RETURN" BRINDLEMARK_HEADLESS_FRAMES=2000 BRINDLEMARK_CALL_LOG=)
if(gamerun_out MATCHES "ran [0-9]+ frames")
  message(FATAL_ERROR "the frontend's Quit did not end the program:\n${gamerun_text}")
endif()
