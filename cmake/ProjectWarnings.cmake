# Warnings on and clean; never fast-math (the value rules need exact IEEE
# behaviour for NaN, infinities, negative zero and denormals).
add_compile_options(
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
  -Wnon-virtual-dtor -Woverloaded-virtual -Werror=return-type
  -fno-fast-math -ffp-contract=off)

if(CMAKE_SYSTEM_PROCESSOR MATCHES "i[3-6]86")
  add_compile_options(-msse2 -mfpmath=sse)
endif()

if(TRELL_SANITIZE)
  # A finding ends the program, so it fails its test.
  add_compile_options(-fsanitize=${TRELL_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${TRELL_SANITIZE})
endif()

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
