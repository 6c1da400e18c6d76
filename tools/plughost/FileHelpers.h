// Files the test host writes whole or not at all: a temporary file beside the
// target, renamed into place only when complete.
#pragma once

#include <string>
#include <vector>

namespace plughost {

// Creates a temporary file in the target's folder, readable as a new file
// would be; its descriptor, or -1 with a one-line reason in *error.
int CreateTemporaryBeside(const std::string& path, std::string* temporaryPath, std::string* error);
// Renames the temporary file onto the target; removes it when that fails.
bool MoveIntoPlace(const std::string& temporaryPath, const std::string& path, std::string* error);

// Writes bytes to a file through a temporary file in the same folder.
bool WriteFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes, std::string* error);
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>* bytes, std::string* error);

// True when both paths name the same existing file.
bool SameFile(const std::string& first, const std::string& second);

}  // namespace plughost
