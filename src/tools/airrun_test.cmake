# The player in a flying form on the sample (brindlemark_airrun: the game
# with a watch that gives the player's robot a jet form on the level's
# first frame and says how the jet flew and fired). From the frontend into
# the level as the play-through goes; the robot walks a few steps toward the
# open end of the plaza (W), changes into the jet (the wheel), opens the
# throttle (W) and holds the primary (the left button) and then the
# secondary fire (the right button). The jet takes the robot's place, climbs
# off the ground, flies on across the level and both pairs of its weapons
# fire. The run fails on any warning or error the program prints.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/gamerun.cmake)
gamerun_home(${HOME_DIR} FRESH)
set(keys "60:RETURN 120:RETURN 180:RETURN 240:RETURN 300:RETURN")
foreach(f RANGE 400 440)
  string(APPEND keys " ${f}:W")
endforeach()
string(APPEND keys " 470:WHEEL")
foreach(f RANGE 540 800)
  string(APPEND keys " ${f}:W")
endforeach()
foreach(f RANGE 580 640)
  string(APPEND keys " ${f}:MOUSE0")
endforeach()
foreach(f RANGE 660 720)
  string(APPEND keys " ${f}:MOUSE1")
endforeach()
gamerun("the jet's run" QUIET TIMEOUT 250
  ENV "BRINDLEMARK_HEADLESS_KEYS=${keys}" BRINDLEMARK_HEADLESS_FRAMES=800 ARGS NOSOUND)
set(out "${gamerun_out}")
if(NOT out MATCHES "airrun: the player's form is a jet")
  message(FATAL_ERROR "the player was given no jet form:\n${gamerun_text}")
endif()
if(NOT out MATCHES "airrun: flown ([0-9]+) frames, climbed ([0-9]+)\\.[0-9] m, travelled ([0-9]+)\\.[0-9] m, top speed ([0-9]+)\\.[0-9] m/s, primary shots in ([0-9]+) frames, secondary shots in ([0-9]+) frames")
  message(FATAL_ERROR "no flight report:\n${gamerun_text}")
endif()
set(flown ${CMAKE_MATCH_1})
set(climbed ${CMAKE_MATCH_2})
set(travelled ${CMAKE_MATCH_3})
set(speed ${CMAKE_MATCH_4})
set(primary ${CMAKE_MATCH_5})
set(secondary ${CMAKE_MATCH_6})
message(STATUS "jet: flown ${flown} frames, climbed ${climbed} m, travelled ${travelled} m, top speed ${speed} m/s, primary shots ${primary}, secondary shots ${secondary}")
if(flown LESS 200)
  message(FATAL_ERROR "the player was in the jet for only ${flown} frames:\n${out}")
endif()
if(climbed LESS 5)
  message(FATAL_ERROR "the jet climbed only ${climbed} m off the ground:\n${out}")
endif()
if(travelled LESS 150)
  message(FATAL_ERROR "the jet went only ${travelled} m across the level:\n${out}")
endif()
if(primary LESS 1 OR secondary LESS 1)
  message(FATAL_ERROR "the jet's weapons did not both fire (primary ${primary}, secondary ${secondary}):\n${out}")
endif()
