# The frontend as a player first sees it, on the OpenGL device: four runs
# from the start, each shot through the program's own screenshot path (a
# key script far past the shot holds the clock to the nominal frame).
#   - the press-start page: its prompt, one line of near-white letters low
#     in the middle of the screen, wider than a few letters, and nothing
#     bright above it (the prompt is not one giant letter);
#   - the main page: its Quit button's text on its plate;
#   - the faction page with the arrow key pressed: both factions' names,
#     each its own plate (Lumari's blue, Morvai's red), white letters on
#     both, and the cube's face between them (the names do not overlap);
#   - accepted, Morvai's level select face names Morvai's first level.
include(${CMAKE_CURRENT_LIST_DIR}/glshot.cmake)
glshot_home(FRESH)

function(frontend_shot what shot_frame keys)
  file(REMOVE ${shot})
  gamerun("${what}" GL TIMEOUT 240
    ENV BRINDLEMARK_HEADLESS_FRAMES= BRINDLEMARK_SCREENSHOT_FRAME=${shot_frame} BRINDLEMARK_CALL_LOG=
        "BRINDLEMARK_HEADLESS_KEYS=${keys} 5000:W"
    ARGS NOSOUND)
  if(NOT EXISTS ${shot})
    message(FATAL_ERROR "${what}: no screenshot in ${DATA_DIR}/pictures\n${gamerun_text}")
  endif()
  glshot_check_bmp(${shot} "${what}'s screenshot")
endfunction()

# Counts, in every step-th pixel of every step-th row of a box, the pixels of
# a kind: "white" (every channel above 200), "blue" (blue 120 above red)
# or "red" (red 80 above green and blue); the leftmost and rightmost x of
# those found go to out_left and out_right.
function(count_kind kind step x0 y0 x1 y1 out out_left out_right)
  set(n 0)
  set(left 9999)
  set(right -1)
  foreach(y RANGE ${y0} ${y1} ${step})
    foreach(x RANGE ${x0} ${x1} ${step})
      shot_rgb(${x} ${y} r g b)
      set(hit FALSE)
      if(kind STREQUAL "white")
        if(r GREATER 200 AND g GREATER 200 AND b GREATER 200)
          set(hit TRUE)
        endif()
      elseif(kind STREQUAL "blue")
        math(EXPR over "${b} - ${r}")
        if(over GREATER 120)
          set(hit TRUE)
        endif()
      else()
        math(EXPR over_g "${r} - ${g}")
        math(EXPR over_b "${r} - ${b}")
        if(over_g GREATER 80 AND over_b GREATER 80)
          set(hit TRUE)
        endif()
      endif()
      if(hit)
        math(EXPR n "${n} + 1")
        if(x LESS left)
          set(left ${x})
        endif()
        if(x GREATER right)
          set(right ${x})
        endif()
      endif()
    endforeach()
  endforeach()
  set(${out} ${n} PARENT_SCOPE)
  set(${out_left} ${left} PARENT_SCOPE)
  set(${out_right} ${right} PARENT_SCOPE)
endfunction()

frontend_shot("the press-start page" 90 "")
count_kind(white 2 300 600 724 670 prompt left right)
if(prompt LESS 100 OR left GREATER 420 OR right LESS 600)
  message(FATAL_ERROR "no readable prompt on the press-start page: ${prompt} white pixels from x ${left} to ${right}")
endif()
count_kind(white 6 0 0 1020 558 above left right)
if(above GREATER 0)
  message(FATAL_ERROR "the press-start page draws ${above} white pixels above its prompt (from x ${left} to ${right})")
endif()

# The main page: the Quit button's text stands on its plate. A row holds
# the plate where the plate's left end (x 400, left of the text) differs
# from the cube's face; every row with white in the text's columns must.
frontend_shot("the main page" 150 "60:RETURN")
shot_rgb(300 600 face_r face_g face_b)
set(text_rows 0)
set(off_plate "")
foreach(y RANGE 380 620)
  shot_count(white ${y} ${y} 460 100 2 lit)
  if(lit GREATER 0)
    math(EXPR text_rows "${text_rows} + 1")
    shot_rgb(400 ${y} r g b)
    math(EXPR d "(${r} - ${face_r}) * (${r} - ${face_r}) + (${g} - ${face_g}) * (${g} - ${face_g}) + (${b} - ${face_b}) * (${b} - ${face_b})")
    if(d LESS 900)
      list(APPEND off_plate ${y})
    endif()
  endif()
endforeach()
if(text_rows LESS 8 OR off_plate)
  message(FATAL_ERROR "the main page's Quit: ${text_rows} rows of text, of them off its plate the rows ${off_plate}")
endif()

frontend_shot("the faction page" 320 "60:RETURN 120:RETURN 180:RETURN 270:DOWN")
count_kind(blue 2 380 284 640 320 lumari left right)
count_kind(white 2 380 284 640 320 lumari_text left right)
count_kind(red 2 300 412 720 484 morvai left right)
count_kind(white 2 316 418 708 478 morvai_text left right)
count_kind(white 2 300 340 720 392 between left right)
if(lumari LESS 200 OR lumari_text LESS 20 OR morvai LESS 400 OR morvai_text LESS 40 OR between GREATER 0)
  message(FATAL_ERROR "the faction page does not show two separate names: Lumari's plate ${lumari} with ${lumari_text} "
                      "white, Morvai's ${morvai} with ${morvai_text} white, ${between} white between them")
endif()

# Accepted, Morvai brings its own story's level to the level select face:
# its name plate holds a short name ("Qatar", from x 398 to 620), where
# Lumari's first level ("Tranquility") fills the plate from x 290. Shot
# once the face has settled, some three seconds after the accept.
frontend_shot("Morvai's level select face" 520 "60:RETURN 120:RETURN 180:RETURN 270:DOWN 320:RETURN")
count_kind(white 2 290 492 736 546 name left right)
if(name LESS 100 OR left LESS 360 OR right GREATER 660)
  message(FATAL_ERROR "the level select face after choosing Morvai does not name Morvai's level: ${name} white "
                      "pixels from x ${left} to ${right}")
endif()
