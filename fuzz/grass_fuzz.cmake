# The grass file's libFuzzer target, included by fuzz/CMakeLists.txt: the
# grass file's reader and writer over the instrumented shell library. Run
# it with tools/fuzz grass 300; make_grass_seeds writes its seeds.
set(grass_sources ${root}/src/game/editors/grassfile.cpp ${root}/src/game/editors/placementfiles.cpp)
add_library(fuzz_grass_lib STATIC ${grass_sources})
target_compile_options(fuzz_grass_lib PRIVATE -fsanitize=fuzzer-no-link)
target_link_libraries(fuzz_grass_lib PUBLIC fuzz_shell)
add_executable(fuzz_grass ${CMAKE_CURRENT_LIST_DIR}/grass_fuzz.cpp)
target_compile_options(fuzz_grass PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_grass PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_grass PRIVATE fuzz_grass_lib)
add_executable(make_grass_seeds ${CMAKE_CURRENT_LIST_DIR}/grass_seeds.cpp)
target_link_libraries(make_grass_seeds PRIVATE fuzz_grass_lib)
