# The compiled configuration target and its seed writer, included by
# fuzz/CMakeLists.txt after the configuration target, whose instrumented
# game shell library holds the reader and the compiler. Run it with
# tools/fuzz compiledcfg 300; compiledcfg_seeds writes its seeds.
add_executable(fuzz_compiledcfg ${CMAKE_CURRENT_LIST_DIR}/compiledcfg_fuzz.cpp)
target_compile_options(fuzz_compiledcfg PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_compiledcfg PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_compiledcfg PRIVATE fuzz_shell)
add_executable(compiledcfg_seeds ${CMAKE_CURRENT_LIST_DIR}/compiledcfg_seeds.cpp)
target_link_libraries(compiledcfg_seeds PRIVATE fuzz_shell)
