# The missions target (the script pre-pass, module creation and the Module
# Manager) and its seed writer, included by fuzz/CMakeLists.txt after the
# configuration target, whose instrumented game shell library it links. Run
# it with tools/fuzz missions 300; missions_seeds writes its seeds.
file(GLOB_RECURSE missions_sources ${root}/src/ai/*.cpp ${root}/src/game/creatures/*.cpp
     ${root}/src/game/hud/*.cpp ${root}/src/game/vehicles/*.cpp
     ${root}/src/game/fx/*.cpp ${root}/src/game/missions/*.cpp)
list(FILTER missions_sources EXCLUDE REGEX "_test\\.cpp$")
# The GUI's glue to the renderer, which the GUI's own target leaves out.
list(APPEND missions_sources ${root}/src/gameapi/gui/guirender_vx3d.cpp ${root}/src/gameapi/gui/guiparts_vx3d.cpp)
# The camera-path actor runs the game camera's scripted paths.
list(APPEND missions_sources ${root}/src/game/fx/campath.cpp ${root}/src/game/fx/camstate.cpp)
add_library(fuzz_missions_code STATIC ${missions_sources})
target_compile_options(fuzz_missions_code PRIVATE -fsanitize=fuzzer-no-link)
# The controller's effects and the counter texts reach the particle system
# and the GUI; the manager tells modules of their removed physics objects
# through the world folder.
target_link_libraries(fuzz_missions_code PUBLIC fuzz_world fuzz_chardef_lib fuzz_rtledit_lib fuzz_gui_engine
                      fuzz_shell)
add_executable(fuzz_missions ${CMAKE_CURRENT_LIST_DIR}/missions_fuzz.cpp)
target_compile_options(fuzz_missions PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_missions PRIVATE -fsanitize=fuzzer)
# Module classes register from their own files: the whole library is linked.
target_link_libraries(fuzz_missions PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,fuzz_missions_code>")
add_executable(missions_seeds ${CMAKE_CURRENT_LIST_DIR}/missions_seeds.cpp)
target_link_libraries(missions_seeds PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,fuzz_missions_code>")
