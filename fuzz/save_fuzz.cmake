# The save payload reader's libFuzzer target, included by fuzz/CMakeLists.txt
# after the configuration target, whose instrumented game shell library it
# links. Run it with tools/fuzz save 300; make_save_seeds writes its seeds.

# The game shell reaches the renderer, the advert client and the movie
# player now: their sources (and the built-in font the renderer embeds)
# join the instrumented shell library, so that every shell target links.
file(GLOB shell_more ${root}/src/vx2api/vx3d/*.cpp ${root}/src/vx2api/vx3d/pc/*.cpp
     ${root}/src/platform/adclient/*.cpp ${root}/src/platform/bink/*.cpp)
list(FILTER shell_more EXCLUDE REGEX "_test\\.cpp$")
include(${root}/cmake/builtinfont.cmake)
bm_builtin_font_source(${root}/data/fonts/default_pc.fnt ${CMAKE_CURRENT_BINARY_DIR}/vxfontbuiltin.cpp)
target_sources(fuzz_shell PRIVATE ${shell_more} ${CMAKE_CURRENT_BINARY_DIR}/vxfontbuiltin.cpp)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)
target_link_libraries(fuzz_shell PUBLIC PkgConfig::FFMPEG)
# The shader compiler calls into glslang, which is built without type
# information: the vptr check cannot link there (program code has no RTTI).
target_compile_options(fuzz_shell PRIVATE -fno-sanitize=vptr)

add_executable(fuzz_save ${CMAKE_CURRENT_LIST_DIR}/save_fuzz.cpp)
target_compile_options(fuzz_save PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_save PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_save PRIVATE fuzz_shell)

add_executable(make_save_seeds ${CMAKE_CURRENT_LIST_DIR}/save_seeds.cpp)
target_link_libraries(make_save_seeds PRIVATE fuzz_shell)
