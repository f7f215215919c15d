# The world folder's libFuzzer targets (the type file, the area cache and
# the advert-object file),
# included by fuzz/CMakeLists.txt after the configuration target, whose
# instrumented game shell library they link; the folder's own sources are
# built here the same way. Run them with tools/fuzz physobjtypes 300 and
# tools/fuzz physobjcache 300 (and physadobjects, weaponcfg, buildfx,
# buildings);
# make_world_seeds writes
# their seeds.
file(GLOB_RECURSE world ${root}/src/game/world/*.cpp)
list(FILTER world EXCLUDE REGEX "_test\\.cpp$")
add_library(fuzz_world STATIC ${world})
target_compile_options(fuzz_world PRIVATE -fsanitize=fuzzer-no-link)
target_link_libraries(fuzz_world PUBLIC fuzz_shell)

foreach(t physobjtypes physobjcache physadobjects weaponcfg buildfx buildings)
  add_executable(fuzz_${t} ${CMAKE_CURRENT_LIST_DIR}/${t}_fuzz.cpp)
  target_compile_options(fuzz_${t} PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_${t} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(fuzz_${t} PRIVATE fuzz_world)
endforeach()

add_executable(make_world_seeds ${CMAKE_CURRENT_LIST_DIR}/world_seeds.cpp)
target_link_libraries(make_world_seeds PRIVATE fuzz_world)
