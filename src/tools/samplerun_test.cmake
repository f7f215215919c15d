# Runs the game headless on the sample data folder for a fixed number of
# frames and fails on a non-zero exit or on any warning or error it prints.
# Leak detection stays on: the shut-down releases every device object the
# game and the frame draw made.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/gamerun.cmake)
gamerun_home(${HOME_DIR})
gamerun("the run on the sample data" QUIET TIMEOUT 60 ENV BRINDLEMARK_HEADLESS_FRAMES=${FRAMES})
