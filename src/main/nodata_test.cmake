# Runs the program with a data folder that does not exist and checks that it
# refuses to start: a non-zero exit (not a crash), a message that names the
# folder, and nothing written to the user's folders.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/gamerun.cmake)
file(REMOVE_RECURSE ${DATA_DIR})
gamerun_home(${HOME_DIR} FRESH)
gamerun("the run without its data folder" EXIT refused TIMEOUT 20)
string(FIND "${gamerun_text}" "does not exist" said)
string(FIND "${gamerun_text}" "no_such_data_folder" where)
if(said EQUAL -1 OR where EQUAL -1)
  message(FATAL_ERROR "the message does not say what is missing and where:\n${gamerun_text}")
endif()
file(GLOB_RECURSE written ${HOME_DIR}/*)
if(written)
  message(FATAL_ERROR "files were written: ${written}")
endif()
message(STATUS "exit ${gamerun_result}: ${gamerun_text}")
