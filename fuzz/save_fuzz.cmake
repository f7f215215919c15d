# The save payload reader's libFuzzer target, included by fuzz/CMakeLists.txt
# after the configuration target, whose instrumented game shell library it
# links. Run it with tools/fuzz save 300; make_save_seeds writes its seeds.
add_executable(fuzz_save ${CMAKE_CURRENT_LIST_DIR}/save_fuzz.cpp)
target_compile_options(fuzz_save PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_save PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_save PRIVATE fuzz_shell)

add_executable(make_save_seeds ${CMAKE_CURRENT_LIST_DIR}/save_seeds.cpp)
target_link_libraries(make_save_seeds PRIVATE fuzz_shell)
