// A fresh folder per test, removed with everything in it afterwards.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

// The folder lives as long as the object, so paths from file() must not be used after it. If no
// folder could be made, path_ stays empty and the destructor removes nothing.
class TempFolder {
 public:
  TempFolder() {
    // Unique across processes (the clock) and within one (the counter).
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    // create_directory answers false for a name already taken as well as for an error; either way
    // the next counter value is tried, at most 100 times.
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const std::string name = "plughost-" + std::to_string(stamp) + "-" + std::to_string(counter++);
      std::error_code error;
      const std::filesystem::path candidate = std::filesystem::path(::testing::TempDir()) / name;
      if (std::filesystem::create_directory(candidate, error)) path_ = candidate.string();
    }
  }
  ~TempFolder() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

  // Every name in the folder, hidden ones included.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    std::error_code error;
    // A folder that can't be opened gives an end iterator here, hence an empty list. The order of
    // the names is unspecified.
    for (const auto& entry : std::filesystem::directory_iterator(path_, error)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  // A file that can't be opened reads as an empty string, just like an empty file.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

 private:
  std::string path_;
};
