/*
 * Replaces or reads whole files through POSIX descriptors. A write creates a hidden temporary file
 * next to the target, loops until its bytes are written, closes it and renames it, so a reader of
 * the target sees the old content or the new. Failed steps after creation remove the temporary
 * file and put the reason in *error.
 */
#include "tools/plughost/FileHelpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace plughost {

namespace {

// "a/b.txt" gives "a", "/b.txt" gives "/" and a bare "b.txt" gives ".".
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int CreateTemporaryBeside(const std::string& path, std::string* temporaryPath, std::string* error) {
  // The same folder means the same file system in the usual case, which rename needs; it cannot
  // move a file across two.
  const std::string pattern = FolderOf(path) + "/." + NameOf(path) + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    return -1;
  }
  // mkstemp creates the file for its owner only. umask can be read only by setting it, so it is
  // set and put back; a mask of 022 then gives 0644.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, static_cast<mode_t>(0666 & ~mask));
  *temporaryPath = name.data();
  return fd;
}

bool MoveIntoPlace(const std::string& temporaryPath, const std::string& path, std::string* error) {
  if (std::rename(temporaryPath.c_str(), path.c_str()) != 0) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    unlink(temporaryPath.c_str());
    return false;
  }
  return true;
}

bool WriteFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes, std::string* error) {
  std::string temporaryPath;
  const int fd = CreateTemporaryBeside(path, &temporaryPath, error);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      *error = "cannot write " + path + ": " + std::strerror(errno);
      close(fd);
      unlink(temporaryPath.c_str());
      return false;
    }
    done += static_cast<std::size_t>(wrote);
  }
  // Some file systems report a failed write only at close, so the rename waits for its result.
  if (close(fd) != 0) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    unlink(temporaryPath.c_str());
    return false;
  }
  return MoveIntoPlace(temporaryPath, path, error);
}

bool ReadWholeFile(const std::string& path, std::vector<unsigned char>* bytes, std::string* error) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) {
    *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  // A failed open leaves *bytes as it was; a failed read leaves the part read so far.
  bytes->clear();
  unsigned char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *error = "cannot read " + path + ": " + std::strerror(errno);
      close(fd);
      return false;
    }
    if (got == 0) break;
    bytes->insert(bytes->end(), buffer, buffer + got);
  }
  close(fd);
  return true;
}

// Compares device and inode, so links to one file match. A path that cannot be examined gives
// false, even against itself.
bool SameFile(const std::string& first, const std::string& second) {
  struct stat a{};
  struct stat b{};
  if (stat(first.c_str(), &a) != 0 || stat(second.c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace plughost
