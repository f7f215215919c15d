# The set-up every test script that runs the game shares (cmake -P scripts
# of src/tools and src/main): the program's home folders, the sanitizers'
# settings, the device, the run's time limit and the checks of what it
# printed. A script includes it and says only what it runs and checks.
# Including it defines these and sets nothing but SLOW:
#
# SLOW: how many times longer a run may take (ThreadSanitizer's build), 1
#   when the caller gives none.
# gamerun_home(DIR [FRESH]): the program's home folders in DIR (its settings,
#   its program cache and its single-instance lock live there), made; FRESH
#   empties DIR first. The caller's ASAN_OPTIONS are kept, with leak
#   detection and strict string checks on: the shut-down releases every
#   device object the game and the frame draw made.
# gamerun_gl_device(): the environment of a run on the OpenGL device (SDL's
#   offscreen driver, Mesa's software renderer on one thread).
# gamerun(WHAT [GL] [QUIET] [EXIT 0|refused|any] [TIMEOUT SECONDS]
#         [PROGRAM FILE] [DATA FOLDER] [ENV NAME=VALUE...] [ARGS WORD...]):
#   runs PROGRAM (default ${PROGRAM}) as "PROGRAM PATH DATA ARGS..." (DATA
#   default ${DATA_DIR}), headless or, with GL, on the OpenGL device, with
#   each ENV setting made first (NAME= unsets it), for at most TIMEOUT
#   seconds times SLOW (default 60). Fails, naming the run WHAT, on an exit
#   other than EXIT (0 by default; refused: a non-zero exit code, not a
#   crash or a time-out; any: whatever ended it), on any sanitizer report,
#   and with QUIET on any warning or error the program prints (a run whose
#   leak check's tracer crashed is made once more). Sets, in the
#   caller's scope, gamerun_result to how it ended, gamerun_out to its
#   standard output and gamerun_text to that and its standard error.
# gamerun_report(PATTERN WHAT): the line of gamerun_out that PATTERN
#   matches, said as a status; fails, naming WHAT, when there is none. Sets,
#   in the caller's scope, line to the match and m1 to m9 to its groups.
if(NOT SLOW)
  set(SLOW 1)
endif()

function(gamerun_home dir)
  list(FIND ARGN FRESH fresh)
  if(fresh GREATER -1)
    file(REMOVE_RECURSE ${dir})
  endif()
  set(options "$ENV{ASAN_OPTIONS}")
  if(NOT options STREQUAL "")
    string(APPEND options ":")
  endif()
  set(ENV{ASAN_OPTIONS} "${options}detect_leaks=1:strict_string_checks=1")
  set(ENV{HOME} ${dir})
  set(ENV{XDG_DOCUMENTS_DIR} ${dir}/Documents)
  set(ENV{XDG_CACHE_HOME} ${dir}/.cache)
  set(ENV{XDG_RUNTIME_DIR} ${dir})
  file(MAKE_DIRECTORY ${dir})
endfunction()

function(gamerun_gl_device)
  set(ENV{SDL_VIDEODRIVER} offscreen)
  set(ENV{LIBGL_ALWAYS_SOFTWARE} 1)
  set(ENV{LP_NUM_THREADS} 0)
  set(ENV{BRINDLEMARK_BACKEND} sdl)
endfunction()

function(gamerun what)
  cmake_parse_arguments(PARSE_ARGV 1 RUN "GL;QUIET" "EXIT;TIMEOUT;PROGRAM;DATA" "ENV;ARGS")
  if(RUN_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "gamerun(${what}): unknown words '${RUN_UNPARSED_ARGUMENTS}'")
  endif()
  if(NOT DEFINED RUN_EXIT)
    set(RUN_EXIT 0)
  endif()
  if(NOT RUN_TIMEOUT)
    set(RUN_TIMEOUT 60)
  endif()
  if(NOT RUN_PROGRAM)
    set(RUN_PROGRAM ${PROGRAM})
  endif()
  if(NOT RUN_DATA)
    set(RUN_DATA ${DATA_DIR})
  endif()
  if(RUN_GL)
    gamerun_gl_device()
  else()
    set(ENV{BRINDLEMARK_BACKEND} headless)
  endif()
  foreach(s IN LISTS RUN_ENV)
    if(NOT s MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=(.*)$")
      message(FATAL_ERROR "gamerun(${what}): '${s}' is not a setting NAME=VALUE")
    endif()
    set(name "${CMAKE_MATCH_1}")
    set(value "${CMAKE_MATCH_2}")
    if(value STREQUAL "")
      unset(ENV{${name}})
    else()
      set(ENV{${name}} "${value}")
    endif()
  endforeach()
  math(EXPR timeout "${RUN_TIMEOUT} * ${SLOW}")
  file(GLOB pictures_before ${RUN_DATA}/pictures/*)
  execute_process(COMMAND ${RUN_PROGRAM} PATH ${RUN_DATA} ${RUN_ARGS}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT ${timeout})
  set(text "${out}${err}")
  # LeakSanitizer's own tracer now and then dies as a program of many
  # threads exits on a loaded machine ("Tracer caught signal"): the leak
  # check never ran, so nothing is known of the run's leaks. Such a run is
  # made once more; a leak report, or the tracer dying again, fails.
  if(text MATCHES "Tracer caught signal" AND NOT text MATCHES "detected memory leaks")
    message(STATUS "${what}: the leak checker's tracer crashed at exit; running once more")
    # The pictures the first run wrote go, so the second writes them under
    # the same names.
    file(GLOB pictures_after ${RUN_DATA}/pictures/*)
    # list(FIND), not IN_LIST: a script run by `cmake -P` keeps the old
    # policies, under which IN_LIST is no operator.
    foreach(p IN LISTS pictures_after)
      list(FIND pictures_before "${p}" at)
      if(at EQUAL -1)
        file(REMOVE ${p})
      endif()
    endforeach()
    execute_process(COMMAND ${RUN_PROGRAM} PATH ${RUN_DATA} ${RUN_ARGS}
      RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT ${timeout})
    set(text "${out}${err}")
  endif()
  if(RUN_EXIT STREQUAL "refused")
    if(NOT result MATCHES "^[1-9][0-9]*$")
      message(FATAL_ERROR "${what}: exit '${result}', expected a refusal\n${text}")
    endif()
  elseif(NOT RUN_EXIT STREQUAL "any" AND NOT result STREQUAL RUN_EXIT)
    message(FATAL_ERROR "${what}: exit '${result}', expected ${RUN_EXIT}\n${text}")
  endif()
  set(bad "AddressSanitizer|LeakSanitizer|ThreadSanitizer|runtime error")
  if(RUN_QUIET)
    set(bad "VxWarning|VxError|${bad}")
  endif()
  string(REGEX MATCH "[^\n]*(${bad})[^\n]*" said "${text}")
  if(said)
    message(FATAL_ERROR "${what}: the run reported: ${said}\n${text}")
  endif()
  set(gamerun_result "${result}" PARENT_SCOPE)
  set(gamerun_out "${out}" PARENT_SCOPE)
  set(gamerun_text "${text}" PARENT_SCOPE)
endfunction()

function(gamerun_report pattern what)
  if(NOT gamerun_out MATCHES "${pattern}")
    message(FATAL_ERROR "no ${what} report:\n${gamerun_text}")
  endif()
  message(STATUS "${CMAKE_MATCH_0}")
  foreach(i RANGE 1 9)
    set(m${i} "${CMAKE_MATCH_${i}}" PARENT_SCOPE)
  endforeach()
  set(line "${CMAKE_MATCH_0}" PARENT_SCOPE)
endfunction()
