# The light editor's libFuzzer target, included by fuzz/CMakeLists.txt after
# the configuration target: the light library with the editor, over the
# instrumented game shell library, which brings the renderer and the editor
# widget toolkit the editor draws with, and the particle library whose data
# folder the burnout editor names. Run it with tools/fuzz rtledit 300;
# make_rtledit_seeds writes its seeds.
file(GLOB rtledit_sources ${root}/src/gameapi/rtl/*.cpp ${root}/src/gameapi/particle/*.cpp)
list(FILTER rtledit_sources EXCLUDE REGEX "_test\\.cpp$")
add_library(fuzz_rtledit_lib STATIC ${rtledit_sources})
target_compile_options(fuzz_rtledit_lib PRIVATE -fsanitize=fuzzer-no-link)
target_link_libraries(fuzz_rtledit_lib PUBLIC fuzz_shell)
add_executable(fuzz_rtledit ${CMAKE_CURRENT_LIST_DIR}/rtledit_fuzz.cpp)
target_compile_options(fuzz_rtledit PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_rtledit PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_rtledit PRIVATE fuzz_rtledit_lib)
add_executable(make_rtledit_seeds ${CMAKE_CURRENT_LIST_DIR}/rtledit_seeds.cpp)
target_link_libraries(make_rtledit_seeds PRIVATE fuzz_rtledit_lib)
