# Runs the program with a data folder that does not exist and checks that it
# refuses to start: a non-zero exit (not a crash), a message that names the
# folder, and nothing written to the user's folders.
file(REMOVE_RECURSE ${HOME_DIR} ${DATA_DIR})
file(MAKE_DIRECTORY ${HOME_DIR})
set(ENV{BRINDLEMARK_BACKEND} headless)
set(ENV{HOME} ${HOME_DIR})
set(ENV{XDG_DOCUMENTS_DIR} ${HOME_DIR}/Documents)
set(ENV{XDG_RUNTIME_DIR} ${HOME_DIR})
execute_process(COMMAND ${PROGRAM} PATH ${DATA_DIR}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 20)
if(NOT result MATCHES "^[0-9]+$" OR result EQUAL 0)
  message(FATAL_ERROR "expected a non-zero exit code, got '${result}'\n${out}${err}")
endif()
string(FIND "${out}${err}" "does not exist" said)
string(FIND "${out}${err}" "no_such_data_folder" where)
if(said EQUAL -1 OR where EQUAL -1)
  message(FATAL_ERROR "the message does not say what is missing and where:\n${out}${err}")
endif()
file(GLOB_RECURSE written ${HOME_DIR}/*)
if(written)
  message(FATAL_ERROR "files were written: ${written}")
endif()
message(STATUS "exit ${result}: ${err}")
