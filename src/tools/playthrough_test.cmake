# The sample played through by recorded pad input (brindlemark_playthrough:
# the game with a watch that says each milestone of the play as it is first
# reached, in order, read from the game's state). Headless, on the scripted
# run's fixed frame time, from the frontend, on one of two routes (ROUTE).
# The first: four presses of Enter bring the cube round to the level select
# face and a fifth plays the level it offers;
# then the left stick held back and to the right walks the player out from
# the start into the mission's ring off the car's lane, where the enemy the
# mission spawns comes for it. Once it has landed a blow, E (the first
# attack) swings at it until it is down; the mouse wheel (the transform of
# the keyboard-and-mouse controls the frontend's press of Enter chose)
# turns the player into its car, W (the car's gas) drives it, steered by D
# as it sets off, into the exit ring the mission then offers, and Enter presses the level-complete
# screen's Continue, which goes on to the next level.
# The second: the down arrow picks the second side on the frontend; the
# mouse moved right turns the view and moved up tilts it; the wheel turns
# the player into its car, which runs on and stops; the watch turns the
# stopped car over and the game must set it back on its wheels; the watch
# puts it over the ground's edge and the game must bring it back; Escape
# pauses, which opens the pause screen on its options page, the down arrow
# goes to Quit, Enter and the up arrow and Enter say yes, and the save the
# quit makes takes the first slot (Enter, up, Enter, then Enter on the
# notice), after which the frontend runs again.
# The clock's route: the first route's frontend presses; the left stick
# held back and to the left, then back, walks the player to the blue
# barrel, clear of the offer ring, and Space pressed twice as it nears the
# barrel (a double jump) lands it on top, from where Space jumps again; then
# it waits there until the mission's clock has run out; Enter, pressed every
# half second once the mission-failed screen is up, goes on from its prompt,
# after which the mission starts over.
# The run must reach every milestone in MILESTONES, in order, in the level
# LEVEL, and fails on any warning or error the program prints. A second run
# plays the same input on the OpenGL device (SDL's offscreen driver, Mesa's
# software renderer on one thread) and must reach the same milestones,
# keeping a screenshot of each of SHOTS through the program's screenshot
# path, each checked for what that moment shows (check_shot below); with
# BM_SAMPLE_SHOT_DIR set the pictures are copied there as
# playthrough_<milestone>.bmp.
# The home folders, the OpenGL device and the picture check the screenshot
# tests share.
include(${CMAKE_CURRENT_LIST_DIR}/glshot.cmake)
glshot_home(FRESH)

# The recorded input, by game frame.
if(ROUTE STREQUAL "clock")
  set(keys "60:RETURN 120:RETURN 180:RETURN 240:RETURN 300:RETURN")
  foreach(f RANGE 370 414)
    string(APPEND keys " ${f}:S ${f}:A")
  endforeach()
  foreach(f RANGE 415 582)
    string(APPEND keys " ${f}:S")
  endforeach()
  string(APPEND keys " 548:SPACE 560:SPACE 670:SPACE")
  foreach(f RANGE ${CLOCK_ENTER_FROM} ${CLOCK_ENTER_TO} 30)
    string(APPEND keys " ${f}:RETURN")
  endforeach()
elseif(ROUTE STREQUAL "second")
  set(keys "60:RETURN 120:RETURN 180:RETURN 260:DOWN 290:RETURN 350:RETURN")
  foreach(f RANGE 440 463)
    string(APPEND keys " ${f}:MOUSERIGHT")
  endforeach()
  foreach(f RANGE 500 511)
    string(APPEND keys " ${f}:MOUSEUP")
  endforeach()
  # The pause comes once the car put over the edge is back (${late} frames
  # later than the car's righting alone would need).
  set(late 660)
  math(EXPR pause "1150 + ${late}")
  string(APPEND keys " 560:WHEEL ${pause}:ESCAPE")
  math(EXPR from "1230 + ${late}")
  math(EXPR to "1280 + ${late}")
  foreach(f RANGE ${from} ${to} 10)
    string(APPEND keys " ${f}:DOWN")
  endforeach()
  foreach(f 1300:RETURN 1320:UP 1340:RETURN 1760:RETURN 1800:UP 1820:RETURN 2050:RETURN)
    string(REPLACE ":" ";" fk ${f})
    list(GET fk 0 frame)
    list(GET fk 1 key)
    math(EXPR frame "${frame} + ${late}")
    string(APPEND keys " ${frame}:${key}")
  endforeach()
else()
  # The frontend's presses, then the walk, the fight, the drive and the
  # level-end screen's Continue.
  set(keys "60:RETURN 120:RETURN 180:RETURN 240:RETURN 300:RETURN")
  foreach(f RANGE 420 520)
    string(APPEND keys " ${f}:S ${f}:D")
  endforeach()
  foreach(f RANGE 980 1140 20)
    string(APPEND keys " ${f}:E")
  endforeach()
  string(APPEND keys " 1190:WHEEL")
  foreach(f RANGE 1210 1370)
    string(APPEND keys " ${f}:W")
  endforeach()
  # D steers the car, as it sets off, round to the exit ring's middle from
  # where the fight left it facing.
  foreach(f RANGE 1215 1245)
    string(APPEND keys " ${f}:D")
  endforeach()
  string(APPEND keys " 1470:RETURN")
endif()

# One play: the milestones it reached in 'said', its output in 'text'.
function(play what timeout)
  gamerun("${what}" QUIET TIMEOUT ${timeout} ${ARGN}
    ENV "BRINDLEMARK_HEADLESS_KEYS=${keys}" BRINDLEMARK_HEADLESS_FRAMES=${FRAMES}
        BRINDLEMARK_PLAYTHROUGH_ROUTE=${ROUTE} ARGS NOSOUND)
  set(out "${gamerun_out}")
  string(REGEX MATCHALL "playthrough: milestone [a-z]+" reached "${out}")
  string(REPLACE "playthrough: milestone " "" reached "${reached}")
  if(NOT reached STREQUAL "${MILESTONES}")
    message(FATAL_ERROR "${what} reached the milestones '${reached}', not '${MILESTONES}':\n${gamerun_text}")
  endif()
  # Each route plays the side of its name; the clock's route the first.
  set(side ${ROUTE})
  if(ROUTE STREQUAL "clock")
    set(side first)
  endif()
  if(NOT out MATCHES "playthrough: level ${LEVEL}, [^\n]* on the ${side} side")
    message(FATAL_ERROR "${what}: the level chosen on the frontend is not ${LEVEL} on the ${side} side:\n${gamerun_text}")
  endif()
  set(text "${out}" PARENT_SCOPE)
endfunction()

# What a milestone's picture must show, counted on a grid of every 8th pixel
# (shot_count): the player's robot (its yellow) in the middle of the view;
# the HUD (its magenta bars and radar) along the bottom; texts (white) on
# the level-complete screen (among them the label over its score), the
# pause screen and the mission-failed screen's prompt, and the frontend's
# prompt (on a finer grid); the
# health bar full at the start and short of it after the fight; on
# the pause screen, no robot: the screen covers the level; and, once the
# enemy is near, its red shield on the radar, with nothing black there.
# The runs of rows from y_first to y_last with white in them, runs less than
# four empty rows apart counted as one (lines of text, the dot of an i with
# its line, across width pixels from x_first, every second pixel).
function(text_bands y_first y_last x_first width out)
  set(n 0)
  set(empty 4)
  foreach(y RANGE ${y_first} ${y_last})
    shot_count(white ${y} ${y} ${x_first} ${width} 2 lit)
    if(lit GREATER 0)
      if(empty GREATER 3)
        math(EXPR n "${n} + 1")
      endif()
      set(empty 0)
    else()
      math(EXPR empty "${empty} + 1")
    endif()
  endforeach()
  set(${out} ${n} PARENT_SCOPE)
endfunction()

function(check_shot milestone file)
  set(shot ${file})
  # The player's health bar, along its row: near its left end and near
  # where a full bar ends. At the level's start they are alike; once the
  # fight has cost the player some health the bar ends short of the second.
  if(milestone MATCHES "^(level|defeated)$")
    shot_rgb(100 729 r0 g0 b0)
    shot_rgb(232 729 r1 g1 b1)
    math(EXPR apart "(${r0} - ${r1}) * (${r0} - ${r1}) + (${g0} - ${g1}) * (${g0} - ${g1}) + (${b0} - ${b1}) * (${b0} - ${b1})")
    if(milestone STREQUAL "level" AND apart GREATER 900)
      message(FATAL_ERROR "the screenshot of ${milestone} shows the health bar short of full")
    elseif(milestone STREQUAL "defeated" AND apart LESS 900)
      message(FATAL_ERROR "the screenshot of ${milestone} shows the health bar full after the player was hit")
    endif()
  endif()
  shot_count(yellow 150 550 384 256 8 robot)
  shot_count(magenta 600 760 0 1024 8 hud)
  shot_count(white 40 760 0 1024 8 texts)
  set(want "")
  if(milestone MATCHES "^(level|ring|engaged|left|again)$")
    set(want "robot;hud")
    if(milestone STREQUAL "engaged")
      # The radar's round map, inside its rim: the enemy's blip is its
      # side's shield, not a square of nothing.
      shot_count(red 625 705 880 80 2 enemy_blip)
      shot_count(black 625 705 880 80 2 black)
      if(black GREATER 4)
        message(FATAL_ERROR "the screenshot of ${milestone} shows ${black} black pixels on the radar")
      endif()
      list(APPEND want enemy_blip)
    endif()
  elseif(milestone MATCHES "^(drive|back)$")
    set(want "hud")
    if(milestone STREQUAL "back")
      # Just back from over the edge, the edge warning still shows in the
      # first message line's plate, whole, on one line of text.
      text_bands(440 532 224 576 bands)
      if(NOT bands EQUAL 1)
        message(FATAL_ERROR "the screenshot of ${milestone} shows the edge warning in ${bands} lines of text, not 1")
      endif()
    endif()
  elseif(milestone STREQUAL "levelend")
    set(want "texts")
    # The score's label, between the title and the score.
    shot_count(white 312 346 352 320 2 label)
    list(APPEND want label)
  elseif(milestone STREQUAL "quit")
    # The frontend's prompt, a single short line low on the screen, is
    # counted on a finer grid there.
    shot_count(white 600 680 256 512 2 prompt)
    set(want "prompt")
  elseif(milestone STREQUAL "prompt")
    # The mission-failed screen's title and its prompt over the level.
    set(want "texts")
  elseif(milestone STREQUAL "paused")
    set(want "texts")
    if(robot GREATER 0)
      message(FATAL_ERROR "the screenshot of ${milestone} shows the robot (${robot} pixels) through the pause screen")
    endif()
  endif()
  foreach(w IN LISTS want)
    if(${w} LESS 10)
      message(FATAL_ERROR "the screenshot of ${milestone} (${file}) shows no ${w}: robot ${robot}, hud ${hud}, "
                          "texts ${texts}, label ${label}, prompt ${prompt}, enemy_blip ${enemy_blip} pixels of the grid")
    endif()
  endforeach()
  message(STATUS "the screenshot of ${milestone}: robot ${robot}, hud ${hud}, texts ${texts}, prompt ${prompt}, enemy_blip ${enemy_blip} pixels of the grid")
endfunction()

play("the headless play" 400)
message(STATUS "${text}")

# The folder comes with the sample data; earlier pictures would make the
# screenshots take later names.
file(GLOB old_shots ${DATA_DIR}/pictures/*)
if(old_shots)
  file(REMOVE ${old_shots})
endif()
string(REPLACE ";" "," shots "${SHOTS}")
set(ENV{BRINDLEMARK_PLAYTHROUGH_SHOTS} "${shots}")
# The clock's route plays 90 s of game time and more before its last
# milestone, on the software renderer.
set(gl_timeout 600)
if(ROUTE STREQUAL "clock")
  set(gl_timeout 1500)
endif()
play("the OpenGL play" ${gl_timeout} GL)
foreach(milestone IN LISTS SHOTS)
  if(NOT text MATCHES "playthrough: screenshot of ${milestone} written to ([^\n]+)")
    message(FATAL_ERROR "the OpenGL play kept no screenshot of ${milestone}:\n${text}")
  endif()
  string(REPLACE "\\" "/" name "${CMAKE_MATCH_1}")
  # Names are matched without regard to case in the data folder.
  file(GLOB picture ${DATA_DIR}/pictures/*)
  set(found "")
  foreach(p IN LISTS picture)
    get_filename_component(leaf ${p} NAME)
    get_filename_component(want ${name} NAME)
    string(TOLOWER "${leaf}" leaf)
    string(TOLOWER "${want}" want)
    if(leaf STREQUAL want)
      set(found ${p})
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "the screenshot of ${milestone} (${name}) is not in ${DATA_DIR}/pictures")
  endif()
  glshot_check_bmp(${found} "the screenshot of ${milestone}")
  check_shot(${milestone} ${found})
  if(DEFINED ENV{BM_SAMPLE_SHOT_DIR} AND NOT "$ENV{BM_SAMPLE_SHOT_DIR}" STREQUAL "")
    file(MAKE_DIRECTORY $ENV{BM_SAMPLE_SHOT_DIR})
    file(COPY_FILE ${found} $ENV{BM_SAMPLE_SHOT_DIR}/playthrough_${milestone}.bmp)
  endif()
endforeach()
