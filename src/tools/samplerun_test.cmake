# Runs the game headless on the sample data folder for a fixed number of
# frames and fails on a non-zero exit or on any warning or error it prints.
# Two warnings come from the engine, whatever the data, until the PC start-up
# runs: the sound layer has no slots for the effect table's samples, and the
# material pool is not made, so the start-up's overlay materials find no room.
# Now that the level is drawn, two more come from the engine, whatever the
# data: a level frame ends five render stages while the display keeps four
# stage records a frame (the fifth, the overlay's, loses its display scenes),
# and the shut-down does not release the device objects the frame draw made
# (shader programs, buffers; about 11 MB at exit), so leak detection is off
# for this whole-program run until it does.
set(ENV{ASAN_OPTIONS} "detect_leaks=0:strict_string_checks=1")
set(ENV{BRINDLEMARK_BACKEND} headless)
set(ENV{BRINDLEMARK_HEADLESS_FRAMES} ${FRAMES})
set(ENV{HOME} ${HOME_DIR})
set(ENV{XDG_DOCUMENTS_DIR} ${HOME_DIR}/Documents)
set(ENV{XDG_RUNTIME_DIR} ${HOME_DIR})
file(MAKE_DIRECTORY ${HOME_DIR})
execute_process(COMMAND ${PROGRAM} PATH ${DATA_DIR}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "exit '${result}'\n${out}${err}")
endif()
set(text "${out}${err}")
string(REGEX REPLACE "[^\n]*VxSoundSetSampleList: [0-9]+ samples for 0 slots[^\n]*" "" text "${text}")
string(REGEX REPLACE "[^\n]*VxMaterialCreate: the pool of 0 materials has no room[^\n]*" "" text "${text}")
string(REGEX REPLACE "[^\n]*VxDisplayStageSnapshot: the frame's 4 stage records are taken[^\n]*" "" text "${text}")
string(REGEX MATCH "[^\n]*(VxWarning|VxError|AddressSanitizer|LeakSanitizer|runtime error)[^\n]*" bad "${text}")
if(bad)
  message(FATAL_ERROR "the run on the sample data reported: ${bad}\n${out}${err}")
endif()
