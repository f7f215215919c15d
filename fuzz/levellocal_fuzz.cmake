# The LevelLocal vehicle blocks' libFuzzer target, included by
# fuzz/CMakeLists.txt after the world targets, whose instrumented world and
# shell libraries it links: the vehicles folder's block readers and their
# writer with the drive-type names. Run it with tools/fuzz levellocal 300;
# make_levellocal_seeds writes its seeds with the blocks' writer.
set(levellocal_sources
  ${root}/src/game/vehicles/base/vehconfig.cpp ${root}/src/game/vehicles/base/vehconfigwriter.cpp
  ${root}/src/game/vehicles/base/ddrivetype.cpp)
add_library(fuzz_levellocal_lib STATIC ${levellocal_sources})
target_compile_options(fuzz_levellocal_lib PRIVATE -fsanitize=fuzzer-no-link)
target_link_libraries(fuzz_levellocal_lib PUBLIC fuzz_world)

add_executable(fuzz_levellocal ${CMAKE_CURRENT_LIST_DIR}/levellocal_fuzz.cpp)
target_compile_options(fuzz_levellocal PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_levellocal PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_levellocal PRIVATE fuzz_levellocal_lib)

add_executable(make_levellocal_seeds ${CMAKE_CURRENT_LIST_DIR}/levellocal_seeds.cpp)
target_link_libraries(make_levellocal_seeds PRIVATE fuzz_levellocal_lib)
