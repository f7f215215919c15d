# libFuzzer targets of the text parser and the text tables. Include this file
# after add_subdirectory(src) in a clang configuration whose compile flags
# carry the fuzzer instrumentation, for example:
#   CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DBM_TESTS=OFF \
#     "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
foreach(target fpar texttable)
  add_executable(${target}_fuzz ${CMAKE_CURRENT_LIST_DIR}/${target}_fuzz.cpp)
  target_link_libraries(${target}_fuzz PRIVATE vx2api_vxcore)
  target_link_options(${target}_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
endforeach()
