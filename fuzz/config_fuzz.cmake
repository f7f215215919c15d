# The configuration reader's libFuzzer target, included by fuzz/CMakeLists.txt:
# the game shell with what it links (the PC layer, the platform stand-ins,
# lists, and the physics kit with the maths from fuzz_rigosdk), built with the
# fuzzing instrumentation. Run it with
# tools/fuzz config 300; make_config_seeds writes its seeds.
file(GLOB shell ${root}/src/game/shell/*.cpp ${root}/src/pc/*.cpp
     ${root}/src/vx2api/gamelib/*.cpp ${root}/src/platform/d3d9/*.cpp ${root}/src/platform/d3dx/*.cpp
     ${root}/src/platform/dsound/*.cpp ${root}/src/platform/dinput/*.cpp ${root}/src/platform/xinput/*.cpp
     ${root}/src/vx2api/vx3d/*.cpp ${root}/src/vx2api/vx3d/pc/*.cpp ${root}/src/platform/adclient/*.cpp ${root}/src/platform/bink/*.cpp)
# The debug menus are built on the editor widget toolkit.
file(GLOB shell_edtools ${root}/src/gameapi/edtools/*.cpp)
list(APPEND shell ${shell_edtools})
list(FILTER shell EXCLUDE REGEX "_test\\.cpp$")
# The renderer's built-in font, as the normal build embeds it.
include(${root}/cmake/embedfont.cmake)
bm_embed_font(${root}/data/fonts/default_pc.fnt ${CMAKE_CURRENT_BINARY_DIR}/vxfontbuiltin.cpp)
add_library(fuzz_shell STATIC ${shell} ${CMAKE_CURRENT_BINARY_DIR}/vxfontbuiltin.cpp)
target_compile_options(fuzz_shell PRIVATE -fsanitize=fuzzer-no-link)
# The whole library goes without run-time type information, like the
# program: with only d3dxshader.cpp built so, the sanitizer's type check
# fails on classes made in one mode and called from the other.
target_compile_options(fuzz_shell PUBLIC -fno-rtti)
# The built-in programs compile through glslang, whose library carries no
# run-time type information: its caller is built without it too, as in the
# normal build.
set_source_files_properties(${root}/src/platform/d3dx/d3dxshader.cpp PROPERTIES COMPILE_OPTIONS -fno-rtti)
target_compile_definitions(fuzz_shell PRIVATE ENABLE_HLSL=1)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(SPIRV_CROSS_C REQUIRED IMPORTED_TARGET spirv-cross-c-shared)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)
find_package(Threads REQUIRED)
find_package(glslang CONFIG REQUIRED)
target_link_libraries(fuzz_shell PUBLIC fuzz_rigosdk fuzz_engine PkgConfig::EPOXY PkgConfig::SPIRV_CROSS_C PkgConfig::FFMPEG
  glslang::glslang glslang::SPIRV glslang::HLSL glslang::glslang-default-resource-limits)

add_executable(fuzz_config ${CMAKE_CURRENT_LIST_DIR}/config_fuzz.cpp)
target_compile_options(fuzz_config PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_config PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_config PRIVATE fuzz_shell)

add_executable(make_config_seeds ${CMAKE_CURRENT_LIST_DIR}/config_seeds.cpp)
target_link_libraries(make_config_seeds PRIVATE fuzz_shell)
