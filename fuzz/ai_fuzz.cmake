# The AI engine's libFuzzer target and its seed writer, included by
# fuzz/CMakeLists.txt. Run it with tools/fuzz ai 300.
file(GLOB ai_sources ${root}/src/ai/*.cpp ${root}/src/vx2api/vxmath/*.cpp ${root}/src/vx2api/gamelib/*.cpp)
list(FILTER ai_sources EXCLUDE REGEX "_test\\.cpp$")
add_library(fuzz_ai_engine STATIC ${ai_sources})
target_compile_options(fuzz_ai_engine PRIVATE -fsanitize=fuzzer-no-link)
target_link_libraries(fuzz_ai_engine PUBLIC fuzz_engine)
add_executable(fuzz_ai ${CMAKE_CURRENT_LIST_DIR}/ai_fuzz.cpp)
target_compile_options(fuzz_ai PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_ai PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_ai PRIVATE fuzz_ai_engine)
add_executable(ai_seeds ${CMAKE_CURRENT_LIST_DIR}/ai_seeds.cpp)
target_link_libraries(ai_seeds PRIVATE fuzz_ai_engine)
