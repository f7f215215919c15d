# The game on the sample data folder's sample level (the game starts on the
# frontend otherwise) for a fixed number of frames, twice:
# on the OpenGL device (SDL's offscreen driver, Mesa's software renderer on
# one thread) taking a screenshot through the program's own screenshot path,
# and headless writing the device calls of its last frame. Checks: the
# picture has the back buffer's size and is not one colour, the two marked
# props show where the camera puts them, the title and the HUD's panels show
# over the level, the level's particle sparks show in front of the tower and
# the sky is the level's background colour; the last frame
# draws the ground and each marked prop once, each of the player robot's
# seven parts once (the game camera follows the robot from behind), and
# nothing but the scene's object strips (two triangles a quad, a building's four sides 20, a
# prop's five faces 26). A third run, headless, starts the player at the
# blue prop's placement (the START option) and finds the robot's parts drawn.
# Both runs keep leak detection on: the shut-down releases every device
# object the game and the frame draw made.
# SLOW: how many times longer a run may take (ThreadSanitizer's build).
if(NOT SLOW)
  set(SLOW 1)
endif()
math(EXPR gl_timeout "240 * ${SLOW}")
math(EXPR headless_timeout "120 * ${SLOW}")
set(ENV{ASAN_OPTIONS} "strict_string_checks=1")
set(ENV{HOME} ${HOME_DIR})
set(ENV{XDG_DOCUMENTS_DIR} ${HOME_DIR}/Documents)
set(ENV{XDG_CACHE_HOME} ${HOME_DIR}/.cache)
set(ENV{XDG_RUNTIME_DIR} ${HOME_DIR})
file(MAKE_DIRECTORY ${HOME_DIR})
set(shot ${DATA_DIR}/pictures/SCREENSHOT.BMP)
# The folder comes with the sample data; a picture of an earlier run would
# make the path take the next free name.
file(REMOVE ${shot})

set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{LIBGL_ALWAYS_SOFTWARE} 1)
set(ENV{LP_NUM_THREADS} 0)
set(ENV{BRINDLEMARK_BACKEND} sdl)
set(ENV{BRINDLEMARK_HEADLESS_FRAMES} ${FRAMES})
set(ENV{BRINDLEMARK_SCREENSHOT_FRAME} ${SHOT_FRAME})
execute_process(COMMAND ${PROGRAM} PATH ${DATA_DIR} Level Sample
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT ${gl_timeout})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the OpenGL run: exit '${result}'\n${out}${err}")
endif()
if(NOT EXISTS ${shot})
  message(FATAL_ERROR "no screenshot in ${DATA_DIR}/pictures\n${out}${err}")
endif()
# A 24-bit BMP: the width and height at 18, the pixels from 54.
file(READ ${shot} header LIMIT 54 HEX)
string(SUBSTRING "${header}" 36 8 w)
string(SUBSTRING "${header}" 44 8 h)
string(SUBSTRING "${header}" 56 4 bpp)
if(NOT w STREQUAL "00040000" OR NOT h STREQUAL "00030000" OR NOT bpp STREQUAL "1800")
  message(FATAL_ERROR "the screenshot is not a 1024 x 768 24-bit picture: ${w} ${h} ${bpp}")
endif()
set(colours "")
foreach(row 40 200 384 560 720)
  foreach(column 40 300 512 700 980)
    math(EXPR at "54 + (${row} * 1024 + ${column}) * 3")
    file(READ ${shot} pixel OFFSET ${at} LIMIT 3 HEX)
    list(APPEND colours ${pixel})
  endforeach()
endforeach()
list(REMOVE_DUPLICATES colours)
list(LENGTH colours distinct)
if(distinct LESS 2)
  message(FATAL_ERROR "the screenshot is one colour (${colours})")
endif()

# The two marked props where the game camera, following the player robot
# from behind, puts them: the red one left of the robot, the blue one right
# of it, on the ground's far line. Places are counted from the top left; the BMP keeps the bottom row
# first and each pixel as blue, green, red.
function(shot_pixel x y out_red out_blue)
  math(EXPR at "54 + ((767 - ${y}) * 1024 + ${x}) * 3")
  file(READ ${shot} pixel OFFSET ${at} LIMIT 3 HEX)
  string(SUBSTRING "${pixel}" 0 2 b)
  string(SUBSTRING "${pixel}" 4 2 r)
  math(EXPR b "0x${b}")
  math(EXPR r "0x${r}")
  set(${out_red} ${r} PARENT_SCOPE)
  set(${out_blue} ${b} PARENT_SCOPE)
endfunction()
foreach(place "315;210;red" "360;220;red" "660;210;blue" "710;220;blue")
  list(GET place 0 x)
  list(GET place 1 y)
  list(GET place 2 prop)
  shot_pixel(${x} ${y} r b)
  if(prop STREQUAL "red")
    math(EXPR margin "${r} - ${b}")
  else()
    math(EXPR margin "${b} - ${r}")
  endif()
  if(margin LESS 64)
    message(FATAL_ERROR "no ${prop} prop at (${x}, ${y}): red ${r}, blue ${b}")
  endif()
endforeach()

# The title over the level: the GUI page's title text is near-white where
# the sky (the level's clear colour) and the tower behind it are dark. The
# page places its title text at 40 to 100 of its 480 rows (64 to 160 of the
# shot's 768), whatever the game camera looks at; the box holds the middle
# of "BRINDLEMARK"; every second pixel of every second row is counted.
set(bright 0)
foreach(y RANGE 96 132 2)
  math(EXPR at "54 + ((767 - ${y}) * 1024 + 440) * 3")
  file(READ ${shot} row OFFSET ${at} LIMIT 435 HEX)
  foreach(i RANGE 0 144 2)
    math(EXPR o "${i} * 6")
    string(SUBSTRING "${row}" ${o} 6 pixel)
    if(pixel MATCHES "^[c-f][0-9a-f][c-f][0-9a-f][c-f][0-9a-f]$")
      math(EXPR bright "${bright} + 1")
    endif()
  endforeach()
endforeach()
if(bright LESS 100)
  message(FATAL_ERROR "no title text over the level: ${bright} bright pixels in its box")
endif()
# Counts, in every step-th row from y_first to y_last and every step-th
# pixel of the width from x_first, the pixels of one colour: "green" (green
# well above red and blue) or "magenta" (red and blue well above green).
function(shot_count kind y_first y_last x_first width step out)
  set(n 0)
  math(EXPR bytes "${width} * 3")
  math(EXPR last "${width} - 1")
  foreach(y RANGE ${y_first} ${y_last} ${step})
    math(EXPR at "54 + ((767 - ${y}) * 1024 + ${x_first}) * 3")
    file(READ ${shot} row OFFSET ${at} LIMIT ${bytes} HEX)
    foreach(i RANGE 0 ${last} ${step})
      math(EXPR o "${i} * 6")
      string(SUBSTRING "${row}" ${o} 6 pixel)
      string(SUBSTRING "${pixel}" 0 2 b)
      string(SUBSTRING "${pixel}" 2 2 g)
      string(SUBSTRING "${pixel}" 4 2 r)
      if(kind STREQUAL "green")
        math(EXPR over_a "0x${g} - 0x${r}")
        math(EXPR over_b "0x${g} - 0x${b}")
        set(least_a 60)
      else()
        math(EXPR over_a "0x${r} - 0x${g}")
        math(EXPR over_b "0x${b} - 0x${g}")
        set(least_a 40)
      endif()
      if(over_a GREATER least_a AND over_b GREATER 40)
        math(EXPR n "${n} + 1")
      endif()
    endforeach()
  endforeach()
  set(${out} ${n} PARENT_SCOPE)
endfunction()
# The level's particle list: its fountain of green sparks between the props,
# in front of the tower, where the tower and the sky have no green; every
# second pixel of every second row is looked at.
shot_count(green 150 340 340 260 2 green)
if(green LESS 30)
  message(FATAL_ERROR "no particle sparks in front of the tower: ${green} green pixels")
endif()
# The HUD over the level: the level's default set opens the HUD's radar and
# the player's health bar, both magenta, a colour nothing of the level has
# (the ground and sky are blue-grey, the props red and blue, the buildings
# brick and grey, the sparks green). Every eighth pixel of every eighth row
# of the lower half is counted, wherever the GUI places the panels.
shot_count(magenta 384 760 0 1024 8 hud)
if(hud LESS 12)
  message(FATAL_ERROR "no HUD panels over the level: ${hud} magenta pixels in the lower half")
endif()
# The sky between the brick building and the tower: the level's
# BACKGROUNDCOLOUR, red 80, green 112, blue 144.
math(EXPR at "54 + ((767 - 100) * 1024 + 350) * 3")
file(READ ${shot} sky OFFSET ${at} LIMIT 3 HEX)
if(NOT sky STREQUAL "907050")
  message(FATAL_ERROR "the sky is not the level's background colour: blue, green, red ${sky}")
endif()

set(ENV{ASAN_OPTIONS} "strict_string_checks=1")
set(ENV{BRINDLEMARK_BACKEND} headless)
unset(ENV{BRINDLEMARK_SCREENSHOT_FRAME})
set(ENV{BRINDLEMARK_CALL_LOG} ${HOME_DIR}/last_frame_calls.txt)
execute_process(COMMAND ${PROGRAM} PATH ${DATA_DIR} Level Sample
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT ${headless_timeout})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the headless run: exit '${result}'\n${out}${err}")
endif()
file(STRINGS ${HOME_DIR}/last_frame_calls.txt draws REGEX "^(DrawIndexedPrimitive|SetIndices)\\(")
include(${CMAKE_CURRENT_LIST_DIR}/scenedraws.cmake)
count_sample_draws("${draws}")
if(others)
  message(FATAL_ERROR "the last frame draws a strip of no scene object: ${others}")
endif()
# The two props, and the plaza's PART chips thrown between them, drawn with
# the red prop's model.
if(NOT props GREATER 2 OR quads LESS 1 OR quads GREATER 4 OR sides LESS 1 OR sides GREATER 3)
  message(FATAL_ERROR "the last frame's scene draws: ${quads} quads, ${sides} buildings, ${props} props\n${draws}")
endif()
# The player robot stands at its start placement ("StartPos") with the
# game camera behind it: each of its seven parts is drawn once.
if(NOT parts EQUAL 7)
  message(FATAL_ERROR "the last frame draws ${parts} parts of a character, not the player robot's seven in front of the game camera\n${draws}")
endif()
# The GUI is drawn once a frame, over the world: the title's three buttons,
# the HUD's three panels of the level's default set (the radar, the
# player's health and the ammunition) and the mission clock the level's
# director script starts, each one quad.
file(STRINGS ${HOME_DIR}/last_frame_calls.txt gui_quads REGEX "^DrawPrimitiveUP\\(4, 2, ")
list(LENGTH gui_quads gui_quad_count)
if(NOT gui_quad_count EQUAL 7)
  message(FATAL_ERROR "the last frame draws ${gui_quad_count} GUI quads, not the title's 3, the HUD's 3 and the mission clock")
endif()

# The START option names another start locator: the blue prop's placement,
# in the start view. The robot stands there and each of its seven parts is
# drawn once, where posing puts it (its scene's own list draws none).
execute_process(COMMAND ${PROGRAM} PATH ${DATA_DIR} Level Sample START PropBlue
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT ${headless_timeout})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the headless run with START PropBlue: exit '${result}'\n${out}${err}")
endif()
file(STRINGS ${HOME_DIR}/last_frame_calls.txt draws REGEX "^(DrawIndexedPrimitive|SetIndices)\\(")
count_sample_draws("${draws}")
if(others OR NOT parts EQUAL 7)
  message(FATAL_ERROR "with START PropBlue the last frame draws ${parts} character parts and other strips '${others}', "
                      "not the player robot's seven parts at the blue prop\n${draws}")
endif()
