# The level data readers' libFuzzer target (ini trees and Spline.dat), included
# by fuzz/CMakeLists.txt after the configuration target, whose instrumented
# game shell library it links. Run it with tools/fuzz leveldata 300;
# make_leveldata_seeds writes its seeds.
add_executable(fuzz_leveldata ${CMAKE_CURRENT_LIST_DIR}/leveldata_fuzz.cpp)
target_compile_options(fuzz_leveldata PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_leveldata PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_leveldata PRIVATE fuzz_shell)

add_executable(make_leveldata_seeds ${CMAKE_CURRENT_LIST_DIR}/leveldata_seeds.cpp)
target_link_libraries(make_leveldata_seeds PRIVATE fuzz_shell)
