# The scene loader's libFuzzer target, included by fuzz/CMakeLists.txt: the
# renderer (scene side and device side) over the PC layer, the platform
# stand-ins and the maths of fuzz_shell, instrumented like the engine. Run
# it with tools/fuzz scene 300; make_scene_seeds writes its seeds from the
# scene-file writer.
file(GLOB scene_sources ${root}/src/vx2api/vx3d/*.cpp ${root}/src/vx2api/vx3d/pc/*.cpp)
list(FILTER scene_sources EXCLUDE REGEX "_test\\.cpp$")
add_library(fuzz_scene_lib STATIC ${scene_sources})
# The built-in programs compile through glslang, whose library carries no
# run-time type information: its caller is built without it too, as in the
# normal build.
set_source_files_properties(${root}/src/platform/d3dx/d3dxshader.cpp PROPERTIES COMPILE_OPTIONS -fno-rtti)
target_compile_options(fuzz_scene_lib PRIVATE -fsanitize=fuzzer-no-link)
target_link_libraries(fuzz_scene_lib PUBLIC fuzz_shell)
add_executable(fuzz_scene ${CMAKE_CURRENT_LIST_DIR}/scene_fuzz.cpp)
target_compile_options(fuzz_scene PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_scene PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_scene PRIVATE fuzz_scene_lib)
add_executable(make_scene_seeds ${CMAKE_CURRENT_LIST_DIR}/scene_seeds.cpp)
target_link_libraries(make_scene_seeds PRIVATE fuzz_scene_lib)
