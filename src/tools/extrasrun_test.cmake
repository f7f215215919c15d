# The start-up's extras on the sample level, run through the program's glue
# (brindlemark_extrasrun: the game with a watch on the device's calls, which
# says what it saw at the end). The loading picture is drawn in the loading
# screen's two frames; the overlay texture loads into both overlay
# materials; the button font's fifteen glyphs show in the menu font; the
# tower windows' material shows its two textures by the start-up's script,
# and the device draws with each. A scripted run (a key past the last frame)
# keeps the game's clock at a 60th of a second a frame, so that the script's
# tenth-of-a-second steps fall inside the level's 60 frames. A second run
# starts on the frontend and presses Enter: the main page's prompt line shows
# its two button glyphs from the menu font, which the device draws with.
# Both runs fail on any warning or error the program prints.
# SLOW: how many times longer a run may take (ThreadSanitizer's build).
if(NOT SLOW)
  set(SLOW 1)
endif()
math(EXPR run_timeout "120 * ${SLOW}")
set(ENV{ASAN_OPTIONS} "strict_string_checks=1")
set(ENV{BRINDLEMARK_BACKEND} headless)
set(ENV{HOME} ${HOME_DIR})
set(ENV{XDG_DOCUMENTS_DIR} ${HOME_DIR}/Documents)
set(ENV{XDG_CACHE_HOME} ${HOME_DIR}/.cache)
set(ENV{XDG_RUNTIME_DIR} ${HOME_DIR})
file(MAKE_DIRECTORY ${HOME_DIR})
function(run_extras keys frames)
  set(ENV{BRINDLEMARK_HEADLESS_KEYS} "${keys}")
  set(ENV{BRINDLEMARK_HEADLESS_FRAMES} ${frames})
  execute_process(COMMAND ${PROGRAM} PATH ${DATA_DIR} NOSOUND ${ARGN}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT ${run_timeout})
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "exit '${result}'\n${out}${err}")
  endif()
  string(REGEX MATCH "[^\n]*(VxWarning|VxError|AddressSanitizer|LeakSanitizer|ThreadSanitizer|runtime error)[^\n]*" bad "${out}${err}")
  if(bad)
    message(FATAL_ERROR "the run reported: ${bad}\n${out}${err}")
  endif()
  if(NOT out MATCHES "extrasrun: picture ([0-9]+x[0-9]+) drawn ([0-9]+) frames\nextrasrun: overlay ([a-z]+)\nextrasrun: buttons ([0-9]+) in the menu font ([0-9]+)\nextrasrun: animation textures ([0-9]+) bound ([0-9]+)\nextrasrun: prompt glyphs ([0-9]+) drawn ([0-9]+) frames")
    message(FATAL_ERROR "no extras report:\n${out}${err}")
  endif()
  foreach(i RANGE 1 9)
    set(m${i} ${CMAKE_MATCH_${i}} PARENT_SCOPE)
  endforeach()
endfunction()

run_extras("100000:S" 60 Level Sample)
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

run_extras("60:RETURN" 120)
message(STATUS "frontend: prompt glyphs ${m8} drawn in ${m9} frames")
if(NOT m8 EQUAL 2 OR m9 LESS 30)
  message(FATAL_ERROR "the frontend's prompt line shows ${m8} of its 2 button glyphs, drawn in ${m9} frames")
endif()
