# The text parser's and the text tables' libFuzzer targets, included by
# fuzz/CMakeLists.txt (fuzz_engine is vxcore built with the fuzzing
# instrumentation). Run them with tools/fuzz fpar 300, tools/fuzz texttable 300.
foreach(t fpar texttable)
  add_executable(fuzz_${t} ${CMAKE_CURRENT_LIST_DIR}/${t}_fuzz.cpp)
  target_compile_options(fuzz_${t} PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_${t} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(fuzz_${t} PRIVATE fuzz_engine)
endforeach()
