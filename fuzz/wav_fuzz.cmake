# The WAV reader's libFuzzer target, included by fuzz/CMakeLists.txt. Run it
# with tools/fuzz wav 300.
add_executable(fuzz_wav ${CMAKE_CURRENT_LIST_DIR}/wav_fuzz.cpp ${root}/src/pc/wavreader.cpp)
target_compile_options(fuzz_wav PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_wav PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_wav PRIVATE fuzz_engine)
