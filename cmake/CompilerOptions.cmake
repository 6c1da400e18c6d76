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
