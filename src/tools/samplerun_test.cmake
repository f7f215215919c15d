# Runs the game headless on the sample data folder for a fixed number of
# frames and fails on a non-zero exit or on any warning or error it prints.
# Leak detection stays on: the shut-down releases every device object the
# game and the frame draw made.
# SLOW: how many times longer a run may take (ThreadSanitizer's build).
if(NOT SLOW)
  set(SLOW 1)
endif()
math(EXPR run_timeout "60 * ${SLOW}")
set(ENV{ASAN_OPTIONS} "strict_string_checks=1")
set(ENV{BRINDLEMARK_BACKEND} headless)
set(ENV{BRINDLEMARK_HEADLESS_FRAMES} ${FRAMES})
set(ENV{HOME} ${HOME_DIR})
set(ENV{XDG_DOCUMENTS_DIR} ${HOME_DIR}/Documents)
set(ENV{XDG_CACHE_HOME} ${HOME_DIR}/.cache)
set(ENV{XDG_RUNTIME_DIR} ${HOME_DIR})
file(MAKE_DIRECTORY ${HOME_DIR})
execute_process(COMMAND ${PROGRAM} PATH ${DATA_DIR}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT ${run_timeout})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "exit '${result}'\n${out}${err}")
endif()
set(text "${out}${err}")
string(REGEX MATCH "[^\n]*(VxWarning|VxError|AddressSanitizer|LeakSanitizer|ThreadSanitizer|runtime error)[^\n]*" bad "${text}")
if(bad)
  message(FATAL_ERROR "the run on the sample data reported: ${bad}\n${out}${err}")
endif()
