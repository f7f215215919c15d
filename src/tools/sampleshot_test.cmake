# The game on the sample data folder's sample level (the game starts on the
# frontend otherwise) for a fixed number of frames, twice:
# on the OpenGL device (SDL's offscreen driver, Mesa's software renderer on
# one thread) taking a screenshot through the program's own screenshot path,
# and headless writing the device calls of its last frame. Checks: the
# picture has the back buffer's size and is not one colour, the two marked
# props show where the camera puts them, the player robot shows posed
# straight ahead of the camera, the HUD's panels and nothing else
# of the GUI show over the level, the radar shows the level's map inside its
# circle only, the level's particle sparks show in front of the tower and
# the sky is the level's background colour; the last frame
# draws the ground and each marked prop once, each of the player robot's
# seven parts once (the game camera follows the robot from behind), and
# nothing but the scene's object strips (two triangles a quad, a building's four sides 20, a
# prop's five faces 26). A third run, headless, starts the player at the
# blue prop's placement (the START option) and finds the robot's parts drawn.
# Both runs keep leak detection on: the shut-down releases every device
# object the game and the frame draw made.
include(${CMAKE_CURRENT_LIST_DIR}/glshot.cmake)
glshot_home()
glshot_run(${FRAMES} ${SHOT_FRAME})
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
# from behind, puts them.
glshot_check_props("")

# The player robot posed where its matrix puts it, straight ahead of the
# game camera behind it: its parts in their yellows (lit, 255 208 48 and
# 192 152 32, a colour nothing else of the level has) where the pose stands
# them, head over chest over pelvis, the arms beside the chest and the legs
# apart, and the ground between the legs and beside the arms.
foreach(place "512;240;head" "512;300;chest" "512;360;pelvis" "447;310;left arm" "577;310;right arm"
              "490;420;left leg" "533;420;right leg" "512;420;-between the legs" "415;310;-left of the arms"
              "610;310;-right of the arms")
  list(GET place 0 x)
  list(GET place 1 y)
  list(GET place 2 part)
  shot_rgb(${x} ${y} r g b)
  set(yellow FALSE)
  if(r GREATER 150 AND g GREATER 110 AND b LESS 80 AND r GREATER g)
    set(yellow TRUE)
  endif()
  if(part MATCHES "^-")
    if(yellow)
      message(FATAL_ERROR "the robot's yellow ${part} at (${x}, ${y}): red ${r}, green ${g}, blue ${b}")
    endif()
  elseif(NOT yellow)
    message(FATAL_ERROR "no robot's ${part} at (${x}, ${y}): red ${r}, green ${g}, blue ${b}")
  endif()
endforeach()

# The level opens on the HUD alone: no page's text over the level. A page
# of the GUI would put its near-white title text at 40 to 100 of its 480
# rows (64 to 160 of the shot's 768), where the sky (the level's clear
# colour) and the tower behind it are dark, whatever the game camera looks
# at; every second pixel of every second row of that box is counted.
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
if(bright GREATER 20)
  message(FATAL_ERROR "a page's text over the level: ${bright} bright pixels where a title would stand")
endif()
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
# The radar's map through its round window: the level map's green ground
# (green well above red and blue; nothing else of the lower right is green)
# fills the circle about the radar's centre, (921, 665) of the shot, 76
# pixels across its radius, and none of it shows in the corners of the
# radar's square outside the circle. Every fourth pixel of every fourth row.
function(count_map_green x0 y0 x1 y1 out)
  set(n 0)
  foreach(y RANGE ${y0} ${y1} 4)
    foreach(x RANGE ${x0} ${x1} 4)
      shot_rgb(${x} ${y} r g b)
      math(EXPR over_r "${g} - ${r}")
      math(EXPR over_b "${g} - ${b}")
      if(over_r GREATER 30 AND over_b GREATER 20)
        math(EXPR n "${n} + 1")
      endif()
    endforeach()
  endforeach()
  set(${out} ${n} PARENT_SCOPE)
endfunction()
count_map_green(885 629 957 701 inside)
if(inside LESS 150)
  message(FATAL_ERROR "no map inside the radar's circle: ${inside} green pixels of 361")
endif()
foreach(corner "847;591" "979;591" "847;723" "979;723")
  list(GET corner 0 x)
  list(GET corner 1 y)
  math(EXPR x1 "${x} + 16")
  math(EXPR y1 "${y} + 16")
  count_map_green(${x} ${y} ${x1} ${y1} outside)
  if(outside GREATER 0)
    message(FATAL_ERROR "the radar's map spills out of its circle at (${x}, ${y}): ${outside} green pixels")
  endif()
endforeach()
# The sky between the brick building and the tower: the level's
# BACKGROUNDCOLOUR, red 80, green 112, blue 144.
math(EXPR at "54 + ((767 - 100) * 1024 + 350) * 3")
file(READ ${shot} sky OFFSET ${at} LIMIT 3 HEX)
if(NOT sky STREQUAL "907050")
  message(FATAL_ERROR "the sky is not the level's background colour: blue, green, red ${sky}")
endif()

glshot_headless_run("the headless run")
include(${CMAKE_CURRENT_LIST_DIR}/scenedraws.cmake)
# The indexed draws of the last frame of the headless run just made, counted.
macro(count_last_frame_draws)
  file(STRINGS ${glshot_calls} draws REGEX "^(DrawIndexedPrimitive|SetIndices)\\(")
  count_sample_draws("${draws}")
endmacro()
count_last_frame_draws()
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
# The GUI is drawn once a frame, over the world: the HUD's three panels of
# the level's default set (the radar, the player's health and the
# ammunition) and the mission clock the level's director script starts,
# each one quad, the health's bar over its box, the radar's three blips on
# the sample (the two creatures it tracks and the mission controller's
# player blip), and no page of buttons. The radar's map goes as strips.
file(STRINGS ${glshot_calls} gui_quads REGEX "^DrawPrimitiveUP\\(4, 2, ")
list(LENGTH gui_quads gui_quad_count)
if(NOT gui_quad_count EQUAL 8)
  message(FATAL_ERROR "the last frame draws ${gui_quad_count} GUI quads, not the HUD's 3, the health's bar, the "
                      "mission clock and the radar's 3 blips")
endif()

# The START option names another start locator: the blue prop's placement,
# in the start view. The robot stands there and each of its seven parts is
# drawn once, where posing puts it (its scene's own list draws none).
glshot_headless_run("the headless run with START PropBlue" START PropBlue)
count_last_frame_draws()
if(others OR NOT parts EQUAL 7)
  message(FATAL_ERROR "with START PropBlue the last frame draws ${parts} character parts and other strips '${others}', "
                      "not the player robot's seven parts at the blue prop\n${draws}")
endif()

# The offer ring from afar: started on the exit ring's placement, some 30 m
# away with the ring behind on the left, the player turns the camera left
# with the mouse and the last frame draws the ring actor's beacon there,
# once; close by (the runs above) the ring shows only its sparks, and
# before the turn the beacon is outside the view.
set(keys "")
foreach(f RANGE 10 49)
  string(APPEND keys " ${f}:MOUSELEFT")
endforeach()
glshot_headless_run("the headless run with START ExitRing" START ExitRing)
count_last_frame_draws()
if(others OR NOT beacons EQUAL 0)
  message(FATAL_ERROR "with START ExitRing the last frame draws ${beacons} ring beacons out of view and other strips "
                      "'${others}'\n${draws}")
endif()
gamerun("the headless run with START ExitRing, turned left" TIMEOUT 120
  ENV BRINDLEMARK_SCREENSHOT_FRAME= BRINDLEMARK_CALL_LOG=${glshot_calls} BRINDLEMARK_HEADLESS_FRAMES=80
      "BRINDLEMARK_HEADLESS_KEYS=${keys}"
  ARGS Level Sample START ExitRing)
count_last_frame_draws()
# The view now takes in the road, whose traffic's bodies are strips of
# their own: only the beacon is counted.
if(NOT beacons EQUAL 1)
  message(FATAL_ERROR "with START ExitRing, turned left, the last frame draws ${beacons} ring beacons, "
                      "not the offer ring's one\n${draws}")
endif()
