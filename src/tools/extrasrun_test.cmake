# The start-up's extras on the sample level, run through the program's glue
# (brindlemark_extrasrun: the game with a watch on the device's calls, which
# says what it saw at the end). The loading picture is drawn in the loading
# screen's two frames; the overlay texture loads into both overlay
# materials; the button font's fifteen glyphs show in the menu font; the
# tower windows' material shows its two textures by the start-up's script,
# and the device draws with each. A scripted run (a key past the last frame)
# keeps the game's clock at a 60th of a second a frame, so that the script's
# tenth-of-a-second steps fall inside the level's 60 frames. A second run
# starts on the frontend and presses Enter: the main page's prompt line
# names the keys of the keyboard's controls that Enter chose (no pad
# button glyphs), in the menu font, which the device draws with.
# Both runs fail on any warning or error the program prints.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/gamerun.cmake)
gamerun_home(${HOME_DIR})
function(run_extras what keys frames)
  gamerun("${what}" QUIET TIMEOUT 120
    ENV "BRINDLEMARK_HEADLESS_KEYS=${keys}" BRINDLEMARK_HEADLESS_FRAMES=${frames} ARGS NOSOUND ${ARGN})
  if(NOT gamerun_out MATCHES "extrasrun: picture ([0-9]+x[0-9]+) drawn ([0-9]+) frames\nextrasrun: overlay ([a-z]+)\nextrasrun: buttons ([0-9]+) in the menu font ([0-9]+)\nextrasrun: animation textures ([0-9]+) bound ([0-9]+)\nextrasrun: prompt glyphs ([0-9]+) drawn ([0-9]+) frames")
    message(FATAL_ERROR "${what}: no extras report:\n${gamerun_text}")
  endif()
  foreach(i RANGE 1 9)
    set(m${i} ${CMAKE_MATCH_${i}} PARENT_SCOPE)
  endforeach()
  set(gamerun_out "${gamerun_out}" PARENT_SCOPE)
  set(gamerun_text "${gamerun_text}" PARENT_SCOPE)
endfunction()

run_extras("the sample level's run" "100000:S" 60 Level Sample)
set(size ${m1})
set(picture_frames ${m2})
set(overlay ${m3})
set(buttons ${m4})
set(menu ${m5})
set(shown ${m6})
set(bound ${m7})
message(STATUS "picture ${size} in ${picture_frames} frames, overlay ${overlay}, buttons ${buttons}/${menu}, animation ${shown}/${bound}")
if(NOT size STREQUAL "256x128" OR NOT picture_frames EQUAL 2)
  message(FATAL_ERROR "the loading picture (${size}) was drawn in ${picture_frames} frames, not the loading screen's 2")
endif()
if(NOT overlay STREQUAL "held")
  message(FATAL_ERROR "the overlay materials do not hold the overlay texture")
endif()
if(NOT buttons EQUAL 15 OR NOT menu EQUAL 15)
  message(FATAL_ERROR "the button font has ${buttons} of its 15 glyphs and the menu font shows ${menu}")
endif()
if(shown LESS 2 OR NOT bound EQUAL shown)
  message(FATAL_ERROR "the animated material showed ${shown} textures, the device drew with ${bound}")
endif()

run_extras("the frontend's run" "60:RETURN" 120)
message(STATUS "frontend: prompt glyphs ${m8} drawn in ${m9} frames")
if(NOT gamerun_out MATCHES "extrasrun: prompt line '([^'\n]*)'")
  message(FATAL_ERROR "the frontend's run: no prompt line report:\n${gamerun_text}")
endif()
set(line "${CMAKE_MATCH_1}")
message(STATUS "frontend: prompt line '${line}'")
if(NOT line STREQUAL "ENTER Select   BACKSPACE Back" OR NOT m8 EQUAL 0 OR m9 LESS 30)
  message(FATAL_ERROR "the frontend's prompt line reads '${line}' with ${m8} pad button glyphs, drawn in ${m9} frames: "
                      "it should name the keyboard's Enter and Backspace")
endif()
