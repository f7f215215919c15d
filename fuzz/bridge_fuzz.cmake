# The bridge file's libFuzzer target, included by fuzz/CMakeLists.txt: the
# bridge file's reader and writer over the instrumented shell library. Run
# it with tools/fuzz bridge 300; make_bridge_seeds writes its seeds.
set(bridge_sources ${root}/src/game/editors/bridgefile.cpp ${root}/src/game/editors/placementfiles.cpp)
add_library(fuzz_bridge_lib STATIC ${bridge_sources})
target_compile_options(fuzz_bridge_lib PRIVATE -fsanitize=fuzzer-no-link)
target_link_libraries(fuzz_bridge_lib PUBLIC fuzz_shell)
add_executable(fuzz_bridge ${CMAKE_CURRENT_LIST_DIR}/bridge_fuzz.cpp)
target_compile_options(fuzz_bridge PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_bridge PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_bridge PRIVATE fuzz_bridge_lib)
add_executable(make_bridge_seeds ${CMAKE_CURRENT_LIST_DIR}/bridge_seeds.cpp)
target_link_libraries(make_bridge_seeds PRIVATE fuzz_bridge_lib)
