# The game's runs on a sample folder as the screenshot tests make them
# (sampleshot_test.cmake, hiresshot_test.cmake, playthrough_test.cmake), and
# the screenshot's checks they share, over the set-up of every game run
# (cmake/gamerun.cmake, included here). Include it with PROGRAM, DATA_DIR and
# HOME_DIR set; SLOW says how many times longer a run may take
# (ThreadSanitizer's build). Including it defines these and sets nothing:
#
# glshot_home(): the program's home folders in HOME_DIR (gamerun_home).
# glshot_check_bmp(FILE WHAT): fails unless FILE is the 1024 x 768 24-bit
#   BMP of the back buffer.
# glshot_run(FRAMES SHOT_FRAME [ARGS...]): the sample level on the OpenGL
#   device for FRAMES frames, with a screenshot through the program's own
#   path at SHOT_FRAME; fails on a non-zero exit, on a sanitizer report, on
#   no screenshot and on a picture that glshot_check_bmp refuses.
# glshot_headless_run(WHAT [ARGS...]): the sample level headless, writing
#   the device calls of its last frame to ${glshot_calls}; fails on a
#   non-zero exit or a sanitizer report, naming the run WHAT.
# shot_rgb(X Y R G B), shot_hex_rgb(HEX R G B), shot_grey(X0 Y0 X1 Y1 MEAN),
#   shot_count(...): the screenshot's pixels, counted from the top left.
# glshot_check_props(MODE): the two marked props where the game camera,
#   following the player robot from behind, puts them.
# A quoted word is never read as a variable's name ("green" in shot_count).
cmake_policy(SET CMP0054 NEW)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/gamerun.cmake)
set(shot ${DATA_DIR}/pictures/SCREENSHOT.BMP)
set(glshot_calls ${HOME_DIR}/last_frame_calls.txt)

function(glshot_home)
  gamerun_home(${HOME_DIR} ${ARGN})
endfunction()

# A 24-bit BMP: the width and height at 18, the pixels from 54.
function(glshot_check_bmp file what)
  file(READ ${file} header LIMIT 54 HEX)
  string(SUBSTRING "${header}" 36 8 w)
  string(SUBSTRING "${header}" 44 8 h)
  string(SUBSTRING "${header}" 56 4 bpp)
  if(NOT w STREQUAL "00040000" OR NOT h STREQUAL "00030000" OR NOT bpp STREQUAL "1800")
    message(FATAL_ERROR "${what} is not a 1024 x 768 24-bit picture: ${w} ${h} ${bpp}")
  endif()
endfunction()

function(glshot_run frames shot_frame)
  # The folder comes with the sample data; a picture of an earlier run would
  # make the path take the next free name.
  file(REMOVE ${shot})
  gamerun("the OpenGL run" GL TIMEOUT 240
    ENV BRINDLEMARK_HEADLESS_FRAMES=${frames} BRINDLEMARK_SCREENSHOT_FRAME=${shot_frame} BRINDLEMARK_CALL_LOG=
    ARGS Level Sample ${ARGN})
  if(NOT EXISTS ${shot})
    message(FATAL_ERROR "no screenshot in ${DATA_DIR}/pictures\n${gamerun_text}")
  endif()
  glshot_check_bmp(${shot} "the screenshot")
endfunction()

function(glshot_headless_run what)
  # An empty key script: the clock runs on the nominal frame period, so the
  # last frame shows the same game time however fast the frames go.
  gamerun("${what}" TIMEOUT 120 ENV BRINDLEMARK_SCREENSHOT_FRAME= BRINDLEMARK_CALL_LOG=${glshot_calls}
    "BRINDLEMARK_HEADLESS_KEYS= " ARGS Level Sample ${ARGN})
endfunction()

# A pixel of the shot, counted from the top left (the file keeps the
# bottom row first and each pixel as blue, green, red).
function(shot_hex_rgb pixel out_r out_g out_b)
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
function(shot_rgb x y out_r out_g out_b)
  math(EXPR at "54 + ((767 - ${y}) * 1024 + ${x}) * 3")
  file(READ ${shot} pixel OFFSET ${at} LIMIT 3 HEX)
  shot_hex_rgb(${pixel} r g b)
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

# Counts, in every step-th row from y_first to y_last and every step-th
# pixel of the width from x_first, the pixels of one colour: "green" (green
# well above red and blue), "magenta" (red and blue well above green),
# "yellow" (red and green well above blue), "red" (red well above green and
# blue), "black" (every channel below 24) or "white" (every channel above
# 200, as the texts are drawn).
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
      shot_hex_rgb(${pixel} r g b)
      if(kind STREQUAL "green")
        math(EXPR over_a "${g} - ${r}")
        math(EXPR over_b "${g} - ${b}")
        set(least_a 60)
      elseif(kind STREQUAL "yellow")
        math(EXPR over_a "${r} - ${b}")
        math(EXPR over_b "${g} - ${b}")
        set(least_a 100)
      elseif(kind STREQUAL "white")
        math(EXPR over_a "${r} - 160")
        math(EXPR over_b "${g} - 160")
        if(b LESS 201)
          set(over_b 0)
        endif()
        set(least_a 40)
      elseif(kind STREQUAL "red")
        math(EXPR over_a "${r} - ${g}")
        math(EXPR over_b "${r} - ${b}")
        set(least_a 80)
      elseif(kind STREQUAL "black")
        # Both margins pass only when every channel is below 24.
        set(over_a 0)
        if(r LESS 24 AND g LESS 24 AND b LESS 24)
          set(over_a 64)
        endif()
        set(over_b ${over_a})
        set(least_a 40)
      else()
        math(EXPR over_a "${r} - ${g}")
        math(EXPR over_b "${b} - ${g}")
        set(least_a 40)
      endif()
      if(over_a GREATER least_a AND over_b GREATER 40)
        math(EXPR n "${n} + 1")
      endif()
    endforeach()
  endforeach()
  set(${out} ${n} PARENT_SCOPE)
endfunction()

# The red prop left of the robot, the blue one right of it, on the ground's
# far line; MODE names the run in the message.
function(glshot_check_props mode)
  foreach(place "345;245;red" "375;270;red" "650;245;blue" "680;270;blue")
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
      message(FATAL_ERROR "no ${prop} prop at (${x}, ${y})${mode}: red ${r}, green ${g}, blue ${b}")
    endif()
  endforeach()
endfunction()
