# The editor list file's libFuzzer target, included by fuzz/CMakeLists.txt
# after the configuration target: the editors' registry, section stream and
# list file over the instrumented shell library (the renderer's scene object
# handles the registry stores by name). Run it with tools/fuzz editorlist
# 300; make_editorlist_seeds writes its seeds.
set(editorlist_sources ${root}/src/game/editors/editorlist.cpp ${root}/src/game/editors/classregistry.cpp
    ${root}/src/game/editors/editorstream.cpp ${root}/src/game/editors/editorpool.cpp
    ${root}/src/game/editors/editorgeom.cpp ${root}/src/game/editors/editorservices.cpp)
add_library(fuzz_editorlist_lib STATIC ${editorlist_sources})
target_compile_options(fuzz_editorlist_lib PRIVATE -fsanitize=fuzzer-no-link)
target_link_libraries(fuzz_editorlist_lib PUBLIC fuzz_shell)
add_executable(fuzz_editorlist ${CMAKE_CURRENT_LIST_DIR}/editorlist_fuzz.cpp)
target_compile_options(fuzz_editorlist PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_editorlist PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_editorlist PRIVATE fuzz_editorlist_lib)
add_executable(make_editorlist_seeds ${CMAKE_CURRENT_LIST_DIR}/editorlist_seeds.cpp)
target_link_libraries(make_editorlist_seeds PRIVATE fuzz_editorlist_lib)
