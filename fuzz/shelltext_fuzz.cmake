# The level sound list and command file readers' libFuzzer target, included by
# fuzz/CMakeLists.txt after the configuration target, whose instrumented game
# shell library it links. Run it with tools/fuzz shelltext 300;
# make_shelltext_seeds writes its seeds.
add_executable(fuzz_shelltext ${CMAKE_CURRENT_LIST_DIR}/shelltext_fuzz.cpp)
target_compile_options(fuzz_shelltext PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_shelltext PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_shelltext PRIVATE fuzz_shell)

add_executable(make_shelltext_seeds ${CMAKE_CURRENT_LIST_DIR}/shelltext_seeds.cpp)
