# The game AI tables' target and its seed writer, included by
# fuzz/CMakeLists.txt after the missions target: the game's AI folder (its
# condition and action tables and the Scripts module) and the frontend it
# asks about, instrumented, over the missions target's library (the AI
# engine, creatures, vehicles, the world and the shell). Run it with
# tools/fuzz gameai 300; gameai_seeds writes its seeds.
file(GLOB_RECURSE gameai_sources ${root}/src/game/ai/*.cpp ${root}/src/game/frontend/*.cpp)
list(FILTER gameai_sources EXCLUDE REGEX "_test\\.cpp$")
add_library(fuzz_gameai_lib STATIC ${gameai_sources})
target_compile_options(fuzz_gameai_lib PRIVATE -fsanitize=fuzzer-no-link -fno-rtti)
target_link_libraries(fuzz_gameai_lib PUBLIC fuzz_engine)
add_executable(fuzz_gameai ${CMAKE_CURRENT_LIST_DIR}/gameai_fuzz.cpp)
target_compile_options(fuzz_gameai PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_gameai PRIVATE -fsanitize=fuzzer)
# Module classes register from their own files and the GUI glue answers the
# GUI engine linked after it: the whole of both libraries.
target_link_libraries(fuzz_gameai PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,fuzz_gameai_lib>"
                      "$<LINK_LIBRARY:WHOLE_ARCHIVE,fuzz_missions_code>")
add_executable(gameai_seeds ${CMAKE_CURRENT_LIST_DIR}/gameai_seeds.cpp)
target_link_libraries(gameai_seeds PRIVATE fuzz_ai_engine)
