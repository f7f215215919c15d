# The character-definition target, included by fuzz/CMakeLists.txt after the
# configuration target: the character library and the animation data,
# instrumented, over the game shell library (the renderer, the PC layer, the
# lists and the maths). Run it with tools/fuzz chardef 300;
# make_chardef_seeds writes its seeds.
file(GLOB chardef_sources ${root}/src/chardef/*.cpp ${root}/src/vx2api/vxanim/*.cpp)
list(FILTER chardef_sources EXCLUDE REGEX "_test\\.cpp$")
add_library(fuzz_chardef_lib STATIC ${chardef_sources})
target_compile_options(fuzz_chardef_lib PRIVATE -fsanitize=fuzzer-no-link)
target_link_libraries(fuzz_chardef_lib PUBLIC fuzz_shell)
add_executable(fuzz_chardef ${CMAKE_CURRENT_LIST_DIR}/chardef_fuzz.cpp)
target_compile_options(fuzz_chardef PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_chardef PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_chardef PRIVATE fuzz_chardef_lib)
add_executable(make_chardef_seeds ${CMAKE_CURRENT_LIST_DIR}/chardef_seeds.cpp)
target_link_libraries(make_chardef_seeds PRIVATE fuzz_chardef_lib)
