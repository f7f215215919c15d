# Runs the program headless on the sample configuration with character and
# weapon blocks added, and checks from their readers' warnings that the
# CREATURE and Weapon rows reach the character library's readers (a row
# without a reader passes its block over without a word).
file(REMOVE_RECURSE ${HOME_DIR} ${WORK_DIR})
file(MAKE_DIRECTORY ${HOME_DIR})
file(COPY ${DATA_DIR}/ DESTINATION ${WORK_DIR})
set(extra "CREATURE\n  CHARACTER Wexbolt\n  ENDCHARACTER\n  INCLUDE parts\\missing_part.cfg\nENDCREATURE\n")
foreach(i RANGE 1 91)
  string(APPEND extra "Weapon Gun${i}\nEndWeapon\n")
endforeach()
string(APPEND extra "ForceProjectiles 2\n")
file(APPEND ${WORK_DIR}/Brindlemark.cfg "${extra}")
file(WRITE ${WORK_DIR}/ModCreTypes.cfg "BEGINCREATURE\n  NAME Guard\n  SPECIES Wexbolt\nEND\n")
set(ENV{BRINDLEMARK_BACKEND} headless)
set(ENV{BRINDLEMARK_HEADLESS_FRAMES} 5)
set(ENV{HOME} ${HOME_DIR})
set(ENV{XDG_DOCUMENTS_DIR} ${HOME_DIR}/Documents)
set(ENV{XDG_RUNTIME_DIR} ${HOME_DIR})
execute_process(COMMAND ${PROGRAM} PATH ${WORK_DIR}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 25)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "expected exit code 0, got '${result}'\n${out}${err}")
endif()
foreach(said "creature include \"parts.missing_part.cfg\" not found" "Weapon Gun91 left out: the table holds 90")
  if(NOT "${out}${err}" MATCHES "${said}")
    message(FATAL_ERROR "the run did not say '${said}':\n${out}${err}")
  endif()
endforeach()
