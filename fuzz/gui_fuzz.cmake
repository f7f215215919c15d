# The GUI script reader's libFuzzer target and its seed writer, included by
# fuzz/CMakeLists.txt. Run it with tools/fuzz gui 300. The renderer's glue of
# the GUI is left out: the target draws through a table of its own.
file(GLOB gui_sources ${root}/src/gameapi/gui/*.cpp ${root}/src/vx2api/vxmath/*.cpp)
list(FILTER gui_sources EXCLUDE REGEX "_test\\.cpp$")
# the manager hands a worker's load to the main thread
list(APPEND gui_sources ${root}/src/vx2api/gamelib/vxbg.cpp ${root}/src/vx2api/gamelib/listman.cpp)
list(FILTER gui_sources EXCLUDE REGEX "guirender_vx3d\\.cpp$")
list(FILTER gui_sources EXCLUDE REGEX "guiparts_vx3d\\.cpp$")
add_library(fuzz_gui_engine STATIC ${gui_sources})
target_compile_options(fuzz_gui_engine PRIVATE -fsanitize=fuzzer-no-link)
target_link_libraries(fuzz_gui_engine PUBLIC fuzz_engine)
add_executable(fuzz_gui ${CMAKE_CURRENT_LIST_DIR}/gui_fuzz.cpp)
target_compile_options(fuzz_gui PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_gui PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_gui PRIVATE fuzz_gui_engine)
add_executable(gui_seeds ${CMAKE_CURRENT_LIST_DIR}/gui_seeds.cpp)
target_link_libraries(gui_seeds PRIVATE fuzz_gui_engine)
