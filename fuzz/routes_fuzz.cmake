# The route network reader's libFuzzer target, included by fuzz/CMakeLists.txt
# after the configuration target, whose instrumented game shell library it
# links: the vehicles folder's route modules (the ".rn" reader and writer,
# the junctions, route following and the lights) built with the fuzzing
# instrumentation. Run it with tools/fuzz routes 300; make_routes_seeds
# writes its seeds.
set(routes_sources
  ${root}/src/game/vehicles/base/routefile.cpp ${root}/src/game/vehicles/base/routenetwork.cpp
  ${root}/src/game/vehicles/base/routejunction.cpp ${root}/src/game/vehicles/base/routewriter.cpp
  ${root}/src/game/vehicles/base/vehworld.cpp ${root}/src/game/vehicles/models/routefollower.cpp
  ${root}/src/game/vehicles/actors/trafficlights.cpp)
add_library(fuzz_routes_lib STATIC ${routes_sources})
target_compile_options(fuzz_routes_lib PRIVATE -fsanitize=fuzzer-no-link)
target_link_libraries(fuzz_routes_lib PUBLIC fuzz_shell)

add_executable(fuzz_routes ${CMAKE_CURRENT_LIST_DIR}/routes_fuzz.cpp)
target_compile_options(fuzz_routes PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_routes PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_routes PRIVATE fuzz_routes_lib)

add_executable(make_routes_seeds ${CMAKE_CURRENT_LIST_DIR}/routes_seeds.cpp)
target_link_libraries(make_routes_seeds PRIVATE fuzz_routes_lib)
