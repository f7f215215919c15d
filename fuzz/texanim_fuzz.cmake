# The texture-animation target, included by fuzz/CMakeLists.txt after the
# configuration target, whose instrumented game shell library brings the
# renderer. Run it with tools/fuzz texanim 300; make_texanim_seeds writes its
# seeds.
add_executable(fuzz_texanim ${CMAKE_CURRENT_LIST_DIR}/texanim_fuzz.cpp)
target_compile_options(fuzz_texanim PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_texanim PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_texanim PRIVATE fuzz_shell)
target_link_libraries(fuzz_texanim PRIVATE "$<LINK_GROUP:RESCAN,fuzz_shell,fuzz_engine>")
add_executable(make_texanim_seeds ${CMAKE_CURRENT_LIST_DIR}/texanim_seeds.cpp)
