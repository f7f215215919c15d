# The VFX remap file target and its seed writer, included by
# fuzz/CMakeLists.txt after the configuration target, whose instrumented
# game shell library holds the reader and its writer. Run it with
# tools/fuzz vfxremap 300; vfxremap_seeds writes its seeds.
add_executable(fuzz_vfxremap ${CMAKE_CURRENT_LIST_DIR}/vfxremap_fuzz.cpp)
target_compile_options(fuzz_vfxremap PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_vfxremap PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_vfxremap PRIVATE fuzz_shell)
add_executable(vfxremap_seeds ${CMAKE_CURRENT_LIST_DIR}/vfxremap_seeds.cpp)
target_link_libraries(vfxremap_seeds PRIVATE fuzz_shell)
