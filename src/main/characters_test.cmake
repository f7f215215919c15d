# Runs the program headless on the sample configuration with character and
# weapon blocks added, and checks from their readers' warnings that the
# CREATURE and Weapon rows reach the character library's readers (a row
# without a reader passes its block over without a word).
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/gamerun.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
gamerun_home(${HOME_DIR} FRESH)
file(COPY ${DATA_DIR}/ DESTINATION ${WORK_DIR})
set(extra "CREATURE\n  CHARACTER Wexbolt\n  ENDCHARACTER\n  INCLUDE parts\\missing_part.cfg\nENDCREATURE\n")
foreach(i RANGE 1 91)
  string(APPEND extra "Weapon Gun${i}\nEndWeapon\n")
endforeach()
string(APPEND extra "ForceProjectiles 2\n")
file(APPEND ${WORK_DIR}/Brindlemark.cfg "${extra}")
file(WRITE ${WORK_DIR}/ModCreTypes.cfg "BEGINCREATURE\n  NAME Guard\n  SPECIES Wexbolt\nEND\n")
gamerun("the run with character and weapon rows" TIMEOUT 25 DATA ${WORK_DIR} ENV BRINDLEMARK_HEADLESS_FRAMES=5)
foreach(said "creature include \"parts.missing_part.cfg\" not found" "Weapon Gun91 left out: the table holds 90")
  if(NOT "${gamerun_text}" MATCHES "${said}")
    message(FATAL_ERROR "the run did not say '${said}':\n${gamerun_text}")
  endif()
endforeach()
