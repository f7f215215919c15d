# The cut-scene list target and its seed writer, included by
# fuzz/CMakeLists.txt after the missions target, whose instrumented library
# holds the cut-scene manager, its list and the game's cut-scene hooks. Run
# it with tools/fuzz cutlist 300; cutlist_seeds writes its seeds.
add_executable(fuzz_cutlist ${CMAKE_CURRENT_LIST_DIR}/cutlist_fuzz.cpp)
target_compile_options(fuzz_cutlist PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_cutlist PRIVATE -fsanitize=fuzzer)
# The library's GUI glue answers calls of the GUI engine linked after it:
# the whole library is linked.
target_link_libraries(fuzz_cutlist PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,fuzz_missions_code>")
add_executable(cutlist_seeds ${CMAKE_CURRENT_LIST_DIR}/cutlist_seeds.cpp)
target_link_libraries(cutlist_seeds PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,fuzz_missions_code>")
