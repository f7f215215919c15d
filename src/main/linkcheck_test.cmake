# The link check (brindlemark_check hooks) fails on each fault its lists can
# hold, in one run of the sample level with altered copies of them:
#   - a null entry struck from hookwaits.txt (the first one it lists);
#   - a filled entry listed as waiting (the engine's frame end);
#   - a variable struck from notlinks.txt, which is then read as a link
#     (the start-up's step hook, null in play);
#   - a notlinks.txt line naming a variable the sources do not hold.
# Each must be named in what the check prints, and the run must fail.
# PROGRAM, SOURCE_DIR, WAITS, NOT_LINKS, DATA_DIR, WORK_DIR: set by the test.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(ENV{HOME} ${WORK_DIR})
set(ENV{XDG_DOCUMENTS_DIR} ${WORK_DIR}/Documents)
set(ENV{XDG_CACHE_HOME} ${WORK_DIR}/.cache)
set(ENV{XDG_RUNTIME_DIR} ${WORK_DIR})
set(ENV{BRINDLEMARK_BACKEND} headless)

file(STRINGS ${WAITS} waits)
set(struck "")
set(kept "")
foreach(line IN LISTS waits)
  if(struck STREQUAL "" AND NOT line MATCHES "^#" AND line MATCHES "^([^ \t]+)")
    set(struck "${CMAKE_MATCH_1}")
  else()
    string(APPEND kept "${line}\n")
  endif()
endforeach()
string(APPEND kept "ShellEngineHooks.frameEnd    listed although the glue fills it\n")
file(WRITE ${WORK_DIR}/waits.txt "${kept}")

file(STRINGS ${NOT_LINKS} notLinks)
set(kept "")
foreach(line IN LISTS notLinks)
  if(NOT line MATCHES "^frame/vxpcinit.cpp:g_stepHook[ \t]")
    string(APPEND kept "${line}\n")
  endif()
endforeach()
string(APPEND kept "g_noSuchLinkAnywhere    a name the sources do not hold\n")
file(WRITE ${WORK_DIR}/notlinks.txt "${kept}")

execute_process(
  COMMAND ${PROGRAM} hooks ${SOURCE_DIR} ${WORK_DIR}/waits.txt ${WORK_DIR}/notlinks.txt
          PATH ${DATA_DIR} Level Sample NOSOUND
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed with faulty lists:\n${out}${err}")
endif()
string(REPLACE "[" "\\[" struckPattern "${struck}")
string(REPLACE "]" "\\]" struckPattern "${struckPattern}")
foreach(expect
    "hooks: ${struckPattern} is null and not listed as waiting"
    "hooks: ShellEngineHooks.frameEnd is listed as waiting but is filled"
    "hooks: frame/vxpcinit.cpp:g_stepHook is null and not listed as waiting"
    "hooks: g_noSuchLinkAnywhere is listed as no link but the sources hold no such variable")
  if(NOT out MATCHES "${expect}")
    message(FATAL_ERROR "the check did not say \"${expect}\":\n${out}${err}")
  endif()
endforeach()
