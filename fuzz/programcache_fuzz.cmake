# The program cache entry reader's libFuzzer target, included by
# fuzz/CMakeLists.txt. Run it with tools/fuzz programcache 300. Its seeds are
# written by make_programcache_seeds into testdata/fuzz/programcache.
add_library(fuzz_programcache_lib STATIC ${root}/src/platform/d3dx/d3dxcache.cpp
            ${root}/src/platform/d3d9/d3d9shaderblob.cpp)
target_compile_options(fuzz_programcache_lib PRIVATE -fsanitize=fuzzer-no-link)
target_link_libraries(fuzz_programcache_lib PUBLIC fuzz_engine)
add_executable(fuzz_programcache ${CMAKE_CURRENT_LIST_DIR}/programcache_fuzz.cpp)
target_compile_options(fuzz_programcache PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_programcache PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_programcache PRIVATE fuzz_programcache_lib)
add_executable(make_programcache_seeds ${CMAKE_CURRENT_LIST_DIR}/programcache_seeds.cpp)
target_link_libraries(make_programcache_seeds PRIVATE fuzz_programcache_lib)
