# Writes a C++ file holding the bytes of INPUT as the "DATA" resource
# RESOURCE_ID (named RESOURCE_NAME) and the table TrellEmbeddedResources.
# Run as: cmake -DINPUT=... -DOUTPUT=... -DRESOURCE_ID=... -DRESOURCE_NAME=... -P EmbedResource.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR byte_count "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Sixteen bytes to a line keeps the generated file readable.
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n  " bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${RESOURCE_NAME} by EmbedResource.cmake; do not edit.
#include \"platform/os/OsServices.h\"

namespace {
const unsigned char kResourceBytes[${byte_count}] = {
  ${bytes}
};
const os::DataResource kResources[] = {
  {${RESOURCE_ID}, \"${RESOURCE_NAME}\", kResourceBytes, sizeof(kResourceBytes)},
};
}  // namespace

extern \"C\" const os::DataResource* TrellEmbeddedResources(std::size_t* count) {
  *count = sizeof(kResources) / sizeof(kResources[0]);
  return kResources;
}
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
