# The VFX script target and its seed writer, included by fuzz/CMakeLists.txt
# after the particle target, whose instrumented particle library it links:
# the VFX sequences, their script file, the player and the special-object
# placement. Run it with tools/fuzz vfx 300; vfx_seeds writes its seeds.
set(vfx_sources vfxstate vfxscript vfxmatrix vfxcutscene vfxplayer vfxdraw)
list(TRANSFORM vfx_sources PREPEND ${root}/src/game/fx/)
list(TRANSFORM vfx_sources APPEND .cpp)
add_library(fuzz_vfx_lib STATIC ${vfx_sources})
target_compile_options(fuzz_vfx_lib PRIVATE -fsanitize=fuzzer-no-link)
target_link_libraries(fuzz_vfx_lib PUBLIC fuzz_ptl_lib)
add_executable(fuzz_vfx ${CMAKE_CURRENT_LIST_DIR}/vfx_fuzz.cpp)
target_compile_options(fuzz_vfx PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_vfx PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_vfx PRIVATE fuzz_vfx_lib)
add_executable(vfx_seeds ${CMAKE_CURRENT_LIST_DIR}/vfx_seeds.cpp)
target_link_libraries(vfx_seeds PRIVATE fuzz_vfx_lib)
