# The texture file target and its seed writer, included by fuzz/CMakeLists.txt
# after the configuration target, whose instrumented game shell library
# brings the renderer, the DDS writer and the headless device. Run it with
# tools/fuzz texload 300; texload_seeds writes its seeds.
add_executable(fuzz_texload ${CMAKE_CURRENT_LIST_DIR}/texload_fuzz.cpp)
target_compile_options(fuzz_texload PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_texload PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_texload PRIVATE fuzz_shell)
add_executable(texload_seeds ${CMAKE_CURRENT_LIST_DIR}/texload_seeds.cpp)
target_link_libraries(texload_seeds PRIVATE fuzz_shell)
