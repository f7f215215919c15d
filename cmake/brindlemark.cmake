# One static library per folder. bm_library(NAME SOURCES ... DEPS ...) builds a
# program library with the house flags; DEPS are exactly the layers below it
# that the library uses.
function(bm_library name)
  cmake_parse_arguments(BM "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${BM_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE -fno-exceptions -fno-rtti)
  if(BM_DEPS)
    target_link_libraries(${name} PUBLIC ${BM_DEPS})
  endif()
  # Every program library, in the order made, for the executable (src/main).
  set_property(GLOBAL APPEND PROPERTY BM_LIBRARIES ${name})
endfunction()

# The threaded tests: the test executables that the ThreadSanitizer build
# (tools/test --tsan, build/tsan) makes, each with the GoogleTest filter of
# its tests that run a second thread against the first (a worker job, a
# thread of the test's own, the sound loader, a GL context of the loader's).
# A new test of that kind joins its executable's filter here.
set(BM_TSAN_TESTS
  platform_os_test "OsEvent.*:OsThread.*:OsLock.*:OsSleep.*"
  platform_d3d9_test "D3dHeadless.TheCallLogStaysWhole*:D3dGl.ATextureMadeOnAnotherThread*"
  platform_d3dx_test "ProgramCache.TwoThreads*"
  vx2api_vxcore_test "VxCriticalSection.*:VxPakTest.PlainAndPakOpensOnTwoThreads*"
  vx2api_gamelib_test "VxBG*"
  vx2api_shaderbuilder_test "ShaderCache.TheLoaderAndTheFrame*"
  vx2api_vx3d_test "DisplayTest.TwoThreads*:TexAnimTest.ALoader*"
  pc_test "StreamPlayer.*:VxSound.Loader*:VxSound.Loops*:VxSoundStream.*"
  gameapi_gui_test "ConsoleTest.AHaltRaisedOnAWorker*:ConsoleTest.MessagesFromTwoThreads*:GuiManagerTest.ALoadFromAWorker*"
  chardef_test "Sets.BackgroundForms*:CharacterMemory.TheSwap*:CharacterMemory.RequestsDuringASwap*"
  game_shell_test "AdvertTest.TheLoadersObjects*:LevelCycleTest.*"
  game_hud_test "HudThreads.*"
  brindlemark_charglue_test "CharGlueGameTest.TheClockReadFromTheWorker*"
  brindlemark_glue_test "ServiceGlueThreads.*")

# bm_test(NAME SOURCES ... DEPS ...): one GoogleTest executable per library,
# registered with CTest. Test code may use the standard library freely but
# shares the program's -fno-rtti so that classes with virtual functions link.
# The ThreadSanitizer build makes only the threaded tests of BM_TSAN_TESTS.
function(bm_test name)
  if(NOT BM_TESTS)
    return()
  endif()
  set(filter "")
  if(BM_TSAN)
    list(FIND BM_TSAN_TESTS ${name} at)
    if(at LESS 0)
      return()
    endif()
    math(EXPR at "${at} + 1")
    list(GET BM_TSAN_TESTS ${at} filter)
  endif()
  cmake_parse_arguments(BM "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${BM_SOURCES})
  target_compile_options(${name} PRIVATE -fno-rtti)
  target_link_libraries(${name} PRIVATE ${BM_DEPS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    BM_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/testdata")
  if(BM_SANITIZE)
    # Run-time loaded libraries stay mapped, so leak reports name them.
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src/testsupport/keepmodules.cpp)
  endif()
  include(GoogleTest)
  # A test that starts the PC layer keeps compiled programs in the cache
  # folder: the build tree's, never the user's. (One value a property: the
  # discovered tests' properties cannot hold a list.)
  set(cache "XDG_CACHE_HOME=set:${CMAKE_BINARY_DIR}/test-cache")
  if(filter)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 TEST_FILTER "${filter}"
      PROPERTIES ENVIRONMENT "BRINDLEMARK_BACKEND=headless" ENVIRONMENT_MODIFICATION "${cache}" LABELS tsan)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "BRINDLEMARK_BACKEND=headless" ENVIRONMENT_MODIFICATION "${cache}")
  endif()
endfunction()

# bm_game_home(OUT DIR): for a test that runs the program straight from
# CTest, headless, the ENVIRONMENT list that gives it its own home folders in
# DIR (made here: the settings, the program cache and the single-instance
# lock live there). The test scripts that run it make the same set-up with
# cmake/gamerun.cmake.
function(bm_game_home out dir)
  file(MAKE_DIRECTORY ${dir})
  set(${out} "BRINDLEMARK_BACKEND=headless;HOME=${dir};XDG_DOCUMENTS_DIR=${dir}/Documents;XDG_CACHE_HOME=${dir}/.cache;XDG_RUNTIME_DIR=${dir}"
      PARENT_SCOPE)
endfunction()

# bm_folder(NAME [WHOLE] DEPS ...): the library of the current folder from
# every .cpp in it (and in its subfolders, for libraries split into folders),
# and one test executable NAME_test from every *_test.cpp, linked with the
# library and TEST_DEPS (test-only helpers such as the fixture writers).
# WHOLE: files of the folder register themselves with a table from a static
# object and nothing else refers to them, so whatever links NAME takes every
# object of it (NAME is then an interface over the archive NAME_objects).
function(bm_folder name)
  cmake_parse_arguments(BM "WHOLE" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(sources "")
  set(tests "")
  foreach(f ${all})
    if(f MATCHES "_test\\.cpp$")
      list(APPEND tests ${f})
    else()
      list(APPEND sources ${f})
    endif()
  endforeach()
  if(NOT sources)
    # A folder whose first sources are still to come.
    return()
  endif()
  if(BM_WHOLE)
    bm_library(${name}_objects SOURCES ${sources} DEPS ${BM_DEPS})
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}_objects>")
    # The program links the interface, never the bare archive.
    get_property(libraries GLOBAL PROPERTY BM_LIBRARIES)
    list(REMOVE_ITEM libraries ${name}_objects)
    list(APPEND libraries ${name})
    set_property(GLOBAL PROPERTY BM_LIBRARIES ${libraries})
  else()
    bm_library(${name} SOURCES ${sources} DEPS ${BM_DEPS})
  endif()
  if(tests)
    bm_test(${name}_test SOURCES ${tests} DEPS ${name} ${BM_TEST_DEPS})
  endif()
endfunction()
