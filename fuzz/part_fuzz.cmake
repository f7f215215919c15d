# The PART file's libFuzzer target, included by fuzz/CMakeLists.txt: the PART
# file layout's reader and writer, instrumented. Run it with tools/fuzz part
# 300; make_part_seeds writes its seeds.
add_library(fuzz_part_lib STATIC ${root}/src/game/world/records/partformat.cpp)
target_compile_options(fuzz_part_lib PRIVATE -fsanitize=fuzzer-no-link)
target_link_libraries(fuzz_part_lib PUBLIC fuzz_engine)
add_executable(fuzz_part ${CMAKE_CURRENT_LIST_DIR}/part_fuzz.cpp)
target_compile_options(fuzz_part PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_part PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_part PRIVATE fuzz_part_lib)
add_executable(make_part_seeds ${CMAKE_CURRENT_LIST_DIR}/part_seeds.cpp)
target_link_libraries(make_part_seeds PRIVATE fuzz_part_lib)
