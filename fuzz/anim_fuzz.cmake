# The animation target, included by fuzz/CMakeLists.txt: the animation data
# module, its writer, the maths and the scratch stack, instrumented like the
# engine. Run it with tools/fuzz anim 300; make_anim_seeds writes its seeds.
set(anim_sources
  ${root}/src/vx2api/vxanim/vxanim.cpp ${root}/src/vx2api/vxanim/vxanimcheck.cpp ${root}/src/vx2api/vxanim/vxanimfixup.cpp
  ${root}/src/vx2api/vxanim/vxanimsample.cpp ${root}/src/vx2api/vxanim/vxanimpose.cpp ${root}/src/vx2api/vxanim/vxanimcurve.cpp
  ${root}/src/vx2api/vxanim/vxhierarchy.cpp ${root}/src/vx2api/vxanim/vxeventtrack.cpp ${root}/src/vx2api/vxanim/animwriter.cpp
  ${root}/src/pc/d3dapicalls.cpp)
file(GLOB anim_maths ${root}/src/vx2api/vxmath/*.cpp)
list(FILTER anim_maths EXCLUDE REGEX "_test\\.cpp$")
add_library(fuzz_anim_lib STATIC ${anim_sources} ${anim_maths})
target_compile_options(fuzz_anim_lib PRIVATE -fsanitize=fuzzer-no-link)
target_link_libraries(fuzz_anim_lib PUBLIC fuzz_engine)
add_executable(fuzz_anim ${CMAKE_CURRENT_LIST_DIR}/anim_fuzz.cpp)
target_compile_options(fuzz_anim PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_anim PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_anim PRIVATE fuzz_anim_lib)
add_executable(make_anim_seeds ${CMAKE_CURRENT_LIST_DIR}/anim_seeds.cpp)
target_link_libraries(make_anim_seeds PRIVATE fuzz_anim_lib)
