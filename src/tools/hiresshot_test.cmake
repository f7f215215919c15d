# The game on the sample folder written with its high-resolution pak, on the
# OpenGL device (SDL's offscreen driver, Mesa's software renderer on one
# thread): the pak's presence starts the game in its high-resolution mode,
# which draws shadows by shadow map. One screenshot through the program's
# own path after FRAMES frames; checks: the two marked props show where the
# game camera, following the player robot, puts them, and the brick building,
# the tower and the grey building above them are lit (not black). The mode
# reads the level's next-generation type list and light set; without them
# the props are never typed and the buildings take no light. The tiles of
# the picture meet without a seam. A second run with shadows off shows the
# robot's shadow on the street; a third, headless, finds the buildings
# drawn into the frame's shadow maps.

# The settings of an earlier run may have switched the mode off.
include(${CMAKE_CURRENT_LIST_DIR}/glshot.cmake)
glshot_home(FRESH)
if(NOT EXISTS ${DATA_DIR}/Korvane_Hi.dat)
  message(FATAL_ERROR "the sample folder has no high-resolution pak")
endif()
glshot_run(${FRAMES} ${FRAMES})
if(KEEP_SHOT)
  file(COPY ${shot} DESTINATION ${HOME_DIR})
endif()

glshot_check_props(" in the high-resolution mode")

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

# The screenshot draws the frame again in a 2 x 2 grid of tiles, each
# through the frame's projection moved by a quarter of the screen or less,
# over four frames: where the tiles meet the picture goes on as the frame
# draws it. The ground straddling the seam between the rows of tiles (picture
# row 576) and between the columns (column 768) is as light on either side.
foreach(seam "0;570;760;575;0;576;760;581;row" "761;360;767;560;768;360;774;560;column")
  list(SUBLIST seam 0 4 before)
  list(SUBLIST seam 4 4 after)
  list(GET seam 8 what)
  shot_grey(${before} grey_before)
  shot_grey(${after} grey_after)
  math(EXPR step "${grey_after} - ${grey_before}")
  if(step GREATER 2 OR step LESS -2)
    message(FATAL_ERROR "the ground changes across the seam between the ${what}s of tiles: grey ${grey_before} before it, ${grey_after} after")
  endif()
endforeach()

# The shadows on the street: the robot's own shadow on the ground below it
# is darker than with shadows off, and the street right of the robot, in
# the sun, is not. The same run with shadows switched off in the settings
# the first run wrote gives the pixels without them.
set(shadowed_box 470 495 570 525)
set(sunlit_box 640 400 740 470)
shot_grey(${shadowed_box} shadowed_on)
shot_grey(${sunlit_box} sunlit_on)
file(GLOB_RECURSE settings ${HOME_DIR}/pcconfig.txt)
if(NOT settings)
  message(FATAL_ERROR "the run wrote no settings file in ${HOME_DIR}")
endif()
list(GET settings 0 settings)
file(READ ${settings} shadows_on)
string(REGEX REPLACE "(ShadowsEnabled[ ]+)1" "\\10" shadows_off "${shadows_on}")
file(WRITE ${settings} "${shadows_off}")
glshot_run(${FRAMES} ${FRAMES})
file(WRITE ${settings} "${shadows_on}")
shot_grey(${shadowed_box} shadowed_off)
shot_grey(${sunlit_box} sunlit_off)
math(EXPR darkened "${shadowed_off} - ${shadowed_on}")
math(EXPR sunlit_change "${sunlit_off} - ${sunlit_on}")
if(darkened LESS 2)
  message(FATAL_ERROR "the street in the robot's shadow is not darker with shadows on: grey ${shadowed_on} on, ${shadowed_off} off")
endif()
if(sunlit_change GREATER 1 OR sunlit_change LESS -1)
  message(FATAL_ERROR "the sunlit street changes with shadows on: grey ${sunlit_on} on, ${sunlit_off} off")
endif()

# The same folder headless with the last frame's device calls: in this mode
# the frame gathers the buildings as casters and draws them into a shadow
# map, a target of its own cleared to the farthest depth (white) before the
# casters' depth draws; each building's four sides are 20 triangles.
glshot_headless_run("the headless run")
file(STRINGS ${glshot_calls} calls REGEX "^(SetRenderTarget\\(0,|Clear\\(|DrawIndexedPrimitive\\()")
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
