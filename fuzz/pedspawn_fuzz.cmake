# The seat-list reader's libFuzzer target, included by fuzz/CMakeLists.txt:
# the vehicles folder's seat lists built with the fuzzing instrumentation.
# Run it with tools/fuzz pedspawn 300; make_pedspawn_seeds writes its seeds.
add_library(fuzz_pedspawn_lib STATIC ${root}/src/game/vehicles/base/pedspawnlists.cpp)
target_compile_options(fuzz_pedspawn_lib PRIVATE -fsanitize=fuzzer-no-link)
target_link_libraries(fuzz_pedspawn_lib PUBLIC fuzz_engine)

add_executable(fuzz_pedspawn ${CMAKE_CURRENT_LIST_DIR}/pedspawn_fuzz.cpp)
target_compile_options(fuzz_pedspawn PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_pedspawn PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_pedspawn PRIVATE fuzz_pedspawn_lib)

add_executable(make_pedspawn_seeds ${CMAKE_CURRENT_LIST_DIR}/pedspawn_seeds.cpp)
target_link_libraries(make_pedspawn_seeds PRIVATE fuzz_pedspawn_lib)
