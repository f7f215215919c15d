# The shader library target, included by fuzz/CMakeLists.txt after the
# configuration target: the shader builder's sources, instrumented, over the
# game shell library (the renderer, the PC layer). Run it with
# tools/fuzz shaderlib 300; make_shaderlib_seeds writes its seeds from the
# shipped library.
file(GLOB shaderlib_sources ${root}/src/vx2api/shaderbuilder/*.cpp)
list(FILTER shaderlib_sources EXCLUDE REGEX "_test\\.cpp$")
add_library(fuzz_shaderlib_lib STATIC ${shaderlib_sources})
target_compile_options(fuzz_shaderlib_lib PRIVATE -fsanitize=fuzzer-no-link)
target_compile_definitions(fuzz_shaderlib_lib PRIVATE ENABLE_HLSL=1)
target_link_libraries(fuzz_shaderlib_lib PUBLIC fuzz_shell)
add_executable(fuzz_shaderlib ${CMAKE_CURRENT_LIST_DIR}/shaderlib_fuzz.cpp)
target_compile_options(fuzz_shaderlib PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_shaderlib PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_shaderlib PRIVATE fuzz_shaderlib_lib)
add_executable(make_shaderlib_seeds ${CMAKE_CURRENT_LIST_DIR}/shaderlib_seeds.cpp)
