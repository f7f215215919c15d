# The AI level-pack target, included by fuzz/CMakeLists.txt after the AI
# engine target, whose instrumented library it links. Run it with
# tools/fuzz ailevel 300; make_ailevel_seeds writes its seeds.
add_executable(fuzz_ailevel ${CMAKE_CURRENT_LIST_DIR}/ailevel_fuzz.cpp)
target_compile_options(fuzz_ailevel PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_ailevel PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_ailevel PRIVATE fuzz_ai_engine)
add_executable(make_ailevel_seeds ${CMAKE_CURRENT_LIST_DIR}/ailevel_seeds.cpp)
target_link_libraries(make_ailevel_seeds PRIVATE fuzz_ai_engine)
