# The particle file reader's libFuzzer target, included by
# fuzz/CMakeLists.txt: the particle system over the renderer, the PC layer and
# the editor toolkit of fuzz_shell. Run it with tools/fuzz ptl 300. Its seeds
# are written by make_seeds (fuzz/ptl_seeds.cpp) into testdata/fuzz/ptl.
file(GLOB ptl_sources ${root}/src/gameapi/particle/*.cpp)
list(FILTER ptl_sources EXCLUDE REGEX "_test\\.cpp$")
add_library(fuzz_ptl_lib STATIC ${ptl_sources})
target_compile_options(fuzz_ptl_lib PRIVATE -fsanitize=fuzzer-no-link)
target_link_libraries(fuzz_ptl_lib PUBLIC fuzz_shell)
add_executable(fuzz_ptl ${CMAKE_CURRENT_LIST_DIR}/ptl_fuzz.cpp)
target_compile_options(fuzz_ptl PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_ptl PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_ptl PRIVATE fuzz_ptl_lib)
target_sources(make_seeds PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ptl_seeds.cpp)
target_link_libraries(make_seeds PRIVATE fuzz_ptl_lib)
