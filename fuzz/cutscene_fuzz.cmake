# The cut-scene description target and its seed writer, included by
# fuzz/CMakeLists.txt after the VFX target, whose instrumented libraries
# (the particle system over the shell and renderer) it links: the
# description loader and writer, the player and its tracks, with the
# animation data they sample. Run it with tools/fuzz cutscene 300;
# cutscene_seeds writes its seeds.
set(cutscene_sources cutdesc cutwriter cutplayer cuttracks camshake)
list(TRANSFORM cutscene_sources PREPEND ${root}/src/game/fx/)
list(TRANSFORM cutscene_sources APPEND .cpp)
file(GLOB cutscene_anim ${root}/src/vx2api/vxanim/*.cpp)
list(FILTER cutscene_anim EXCLUDE REGEX "_test\\.cpp$")
add_library(fuzz_cutscene_lib STATIC ${cutscene_sources} ${cutscene_anim})
target_compile_options(fuzz_cutscene_lib PRIVATE -fsanitize=fuzzer-no-link)
target_link_libraries(fuzz_cutscene_lib PUBLIC fuzz_ptl_lib)
add_executable(fuzz_cutscene ${CMAKE_CURRENT_LIST_DIR}/cutscene_fuzz.cpp)
target_compile_options(fuzz_cutscene PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_cutscene PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_cutscene PRIVATE fuzz_cutscene_lib)
add_executable(cutscene_seeds ${CMAKE_CURRENT_LIST_DIR}/cutscene_seeds.cpp)
target_link_libraries(cutscene_seeds PRIVATE fuzz_cutscene_lib)
