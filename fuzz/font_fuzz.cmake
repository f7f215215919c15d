# The font readers' libFuzzer target, included by fuzz/CMakeLists.txt after
# the configuration target, whose instrumented game shell library brings the
# renderer, the PC layer and the headless device. Run it with
# tools/fuzz font 300; make_font_seeds writes its seeds.
add_executable(fuzz_font ${CMAKE_CURRENT_LIST_DIR}/font_fuzz.cpp)
target_compile_options(fuzz_font PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_font PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_font PRIVATE fuzz_shell)
add_executable(make_font_seeds ${CMAKE_CURRENT_LIST_DIR}/font_seeds.cpp)
target_link_libraries(make_font_seeds PRIVATE fuzz_shell)
target_link_libraries(make_font_seeds PRIVATE "$<LINK_GROUP:RESCAN,fuzz_shell,fuzz_engine>")
