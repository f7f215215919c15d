# The scene loader's libFuzzer target, included by fuzz/CMakeLists.txt: the
# renderer (scene side and device side) comes with the instrumented game
# shell library, over the PC layer, the platform stand-ins and the maths. Run
# it with tools/fuzz scene 300; make_scene_seeds writes its seeds from the
# scene-file writer.
add_executable(fuzz_scene ${CMAKE_CURRENT_LIST_DIR}/scene_fuzz.cpp)
target_compile_options(fuzz_scene PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_scene PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_scene PRIVATE fuzz_shell)
add_executable(make_scene_seeds ${CMAKE_CURRENT_LIST_DIR}/scene_seeds.cpp)
target_link_libraries(make_scene_seeds PRIVATE fuzz_shell)
# The test writers in fuzz_engine call the DDS writer of the shell library
# (the device side's): the two are searched again until nothing is missing.
target_link_libraries(make_scene_seeds PRIVATE "$<LINK_GROUP:RESCAN,fuzz_shell,fuzz_engine>")
