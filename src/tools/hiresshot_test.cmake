# The game on the sample folder written with its high-resolution pak, on the
# OpenGL device (SDL's offscreen driver, Mesa's software renderer on one
# thread): the pak's presence starts the game in its high-resolution mode,
# which draws shadows by shadow map. One screenshot through the program's
# own path after FRAMES frames; checks: the two marked props show where the
# game camera, following the player robot, puts them, and the brick building,
# the tower and the grey building above them are lit (not black). The mode
# reads the level's next-generation type list and light set; without them
# the props are never typed and the buildings take no light. A second run,
# headless, finds the buildings drawn into the frame's shadow maps.
# SLOW: how many times longer a run may take (ThreadSanitizer's build).
if(NOT SLOW)
  set(SLOW 1)
endif()
math(EXPR gl_timeout "240 * ${SLOW}")
set(ENV{ASAN_OPTIONS} "strict_string_checks=1")
set(ENV{HOME} ${HOME_DIR})
set(ENV{XDG_DOCUMENTS_DIR} ${HOME_DIR}/Documents)
set(ENV{XDG_CACHE_HOME} ${HOME_DIR}/.cache)
set(ENV{XDG_RUNTIME_DIR} ${HOME_DIR})
# The settings of an earlier run may have switched the mode off.
file(REMOVE_RECURSE ${HOME_DIR})
file(MAKE_DIRECTORY ${HOME_DIR})
set(shot ${DATA_DIR}/pictures/SCREENSHOT.BMP)
file(REMOVE ${shot})
if(NOT EXISTS ${DATA_DIR}/Korvane_Hi.dat)
  message(FATAL_ERROR "the sample folder has no high-resolution pak")
endif()

set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{LIBGL_ALWAYS_SOFTWARE} 1)
set(ENV{LP_NUM_THREADS} 0)
set(ENV{BRINDLEMARK_BACKEND} sdl)
set(ENV{BRINDLEMARK_HEADLESS_FRAMES} ${FRAMES})
set(ENV{BRINDLEMARK_SCREENSHOT_FRAME} ${FRAMES})
execute_process(COMMAND ${PROGRAM} PATH ${DATA_DIR} Level Sample
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT ${gl_timeout})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the OpenGL run: exit '${result}'\n${out}${err}")
endif()
if(NOT EXISTS ${shot})
  message(FATAL_ERROR "no screenshot in ${DATA_DIR}/pictures\n${out}${err}")
endif()
if(KEEP_SHOT)
  file(COPY ${shot} DESTINATION ${HOME_DIR})
endif()

# A pixel of the 1024 x 768 24-bit BMP, counted from the top left (the file
# keeps the bottom row first and each pixel as blue, green, red).
function(shot_rgb x y out_r out_g out_b)
  math(EXPR at "54 + ((767 - ${y}) * 1024 + ${x}) * 3")
  file(READ ${shot} pixel OFFSET ${at} LIMIT 3 HEX)
  string(SUBSTRING "${pixel}" 0 2 b)
  string(SUBSTRING "${pixel}" 2 2 g)
  string(SUBSTRING "${pixel}" 4 2 r)
  math(EXPR r "0x${r}")
  math(EXPR g "0x${g}")
  math(EXPR b "0x${b}")
  set(${out_r} ${r} PARENT_SCOPE)
  set(${out_g} ${g} PARENT_SCOPE)
  set(${out_b} ${b} PARENT_SCOPE)
endfunction()
# The mean grey of a box of pixels, every second pixel of every second row.
function(shot_grey x0 y0 x1 y1 out)
  set(sum 0)
  set(n 0)
  foreach(y RANGE ${y0} ${y1} 2)
    foreach(x RANGE ${x0} ${x1} 2)
      shot_rgb(${x} ${y} r g b)
      math(EXPR sum "${sum} + (${r} + ${g} + ${b}) / 3")
      math(EXPR n "${n} + 1")
    endforeach()
  endforeach()
  math(EXPR mean "${sum} / ${n}")
  set(${out} ${mean} PARENT_SCOPE)
endfunction()

foreach(place "315;210;red" "360;220;red" "660;210;blue" "710;220;blue")
  list(GET place 0 x)
  list(GET place 1 y)
  list(GET place 2 prop)
  shot_rgb(${x} ${y} r g b)
  if(prop STREQUAL "red")
    math(EXPR margin "${r} - ${b}")
  else()
    math(EXPR margin "${b} - ${r}")
  endif()
  if(margin LESS 64)
    message(FATAL_ERROR "no ${prop} prop at (${x}, ${y}) in the high-resolution mode: red ${r}, green ${g}, blue ${b}")
  endif()
endforeach()

# The buildings lit by the level's light set: the brick building on the
# left, the tower behind the props and the grey building on the right. Black
# (no light set found) gives every channel 0.
foreach(place "100;100;brick building" "470;140;tower" "860;100;grey building")
  list(GET place 0 x)
  list(GET place 1 y)
  list(GET place 2 what)
  shot_grey(${x} ${y} ${x} ${y} grey)
  shot_rgb(${x} ${y} r g b)
  if(grey LESS 30)
    message(FATAL_ERROR "the ${what} at (${x}, ${y}) is not lit in the high-resolution mode: red ${r}, green ${g}, blue ${b}")
  endif()
endforeach()

# The same folder headless with the last frame's device calls: in this mode
# the frame gathers the buildings as casters and draws them into a shadow
# map, a target of its own cleared to the farthest depth (white) before the
# casters' depth draws; each building's four sides are 20 triangles.
set(ENV{BRINDLEMARK_BACKEND} headless)
unset(ENV{BRINDLEMARK_SCREENSHOT_FRAME})
set(ENV{BRINDLEMARK_CALL_LOG} ${HOME_DIR}/last_frame_calls.txt)
execute_process(COMMAND ${PROGRAM} PATH ${DATA_DIR} Level Sample
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT ${gl_timeout})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the headless run: exit '${result}'\n${out}${err}")
endif()
file(STRINGS ${HOME_DIR}/last_frame_calls.txt calls REGEX "^(SetRenderTarget\\(0,|Clear\\(|DrawIndexedPrimitive\\()")
set(in_map 0)
set(sides_in_map 0)
foreach(call IN LISTS calls)
  if(call MATCHES "^Clear\\(0, null, 0x3, 0xffffffff,")
    set(in_map 1)
  elseif(call MATCHES "^SetRenderTarget\\(0,")
    set(in_map 0)
  elseif(in_map AND call MATCHES "^DrawIndexedPrimitive\\(5, [0-9]+, [0-9]+, [0-9]+, [0-9]+, 20\\)$")
    math(EXPR sides_in_map "${sides_in_map} + 1")
  endif()
endforeach()
if(sides_in_map LESS 3)
  message(FATAL_ERROR "the last frame draws ${sides_in_map} building sides into a shadow map, not the three buildings")
endif()
