# The save slots' reader's libFuzzer target, included by fuzz/CMakeLists.txt
# after the save payload target, whose instrumented game shell library it
# links with the slots' checksum. Run it with tools/fuzz saveslot 300;
# make_saveslot_seeds writes its seeds.
set(saveslot_sources ${root}/src/game/frontend/base/savechecksum.cpp)
add_executable(fuzz_saveslot ${CMAKE_CURRENT_LIST_DIR}/saveslot_fuzz.cpp ${saveslot_sources})
target_compile_options(fuzz_saveslot PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_saveslot PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_saveslot PRIVATE fuzz_shell)

add_executable(make_saveslot_seeds ${CMAKE_CURRENT_LIST_DIR}/saveslot_seeds.cpp ${saveslot_sources})
target_link_libraries(make_saveslot_seeds PRIVATE fuzz_shell)
