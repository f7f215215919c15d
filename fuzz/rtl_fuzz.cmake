# The light-set and burnout readers' libFuzzer target, included by
# fuzz/CMakeLists.txt. Run it with tools/fuzz rtl 300. Its seeds are written
# by make_seeds (fuzz/rtl_seeds.cpp) into testdata/fuzz/rtl.
file(GLOB rtl_sources ${root}/src/gameapi/rtl/*.cpp ${root}/src/vx2api/vxmath/*.cpp
     ${root}/src/vx2api/gamelib/listman.cpp ${root}/src/gameapi/edtools/eduifile.cpp)
list(FILTER rtl_sources EXCLUDE REGEX "_test\\.cpp$")
# The search reaches into the renderer; the readers and the animation do not.
list(FILTER rtl_sources EXCLUDE REGEX "rtlsearch\\.cpp$")
add_library(fuzz_rtl_lib STATIC ${rtl_sources})
target_compile_options(fuzz_rtl_lib PRIVATE -fsanitize=fuzzer-no-link)
target_link_libraries(fuzz_rtl_lib PUBLIC fuzz_engine)
add_executable(fuzz_rtl ${CMAKE_CURRENT_LIST_DIR}/rtl_fuzz.cpp)
target_compile_options(fuzz_rtl PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_rtl PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_rtl PRIVATE fuzz_rtl_lib)
target_sources(make_seeds PRIVATE ${CMAKE_CURRENT_LIST_DIR}/rtl_seeds.cpp)
target_link_libraries(make_seeds PRIVATE fuzz_rtl_lib)
