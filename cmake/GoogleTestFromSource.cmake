# GoogleTest has no package for the cross toolchain: it is built from the
# sources Debian ships with libgtest-dev, with the same compiler as the tests.
set(TRELL_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
if(NOT EXISTS ${TRELL_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found in ${TRELL_GOOGLETEST_SOURCE} (package libgtest-dev)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${TRELL_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
# Its own sources are not held to this project's warning flags. Its build
# defines the GTest::gtest and GTest::gtest_main names the tests link.
target_compile_options(gtest PRIVATE -w)
target_compile_options(gtest_main PRIVATE -w)
