# Adds a GoogleTest executable and registers its tests with CTest.
include(GoogleTest)
function(trell_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;EMULATOR" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  if(T_EMULATOR)
    # Runs the executable through a launcher, for discovery and for the tests.
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${T_EMULATOR}")
  endif()
  # Discovered tests take one label (a list does not survive discovery).
  list(GET T_LABELS 0 label)
  if(CMAKE_CROSSCOMPILING)
    # Cross-built programs are listed when the tests run, through the
    # emulator, so building needs no emulator.
    gtest_discover_tests(${name} PROPERTIES LABELS "${label}" DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST)
  else()
    gtest_discover_tests(${name} PROPERTIES LABELS "${label}" DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
