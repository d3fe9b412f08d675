// Helpers of the save-file tests: a private data folder for one test, and whole-file reads and writes.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "support/temp_dir.h"

namespace gf::test {

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void write_file(const std::filesystem::path& path, std::string_view text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Sets or clears one variable for the life of a test.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// A data home of its own, so that "offline_profile"'s save lands in a fresh folder.
struct SaveFolder {
    TempDir temp;
    ScopedEnv data_home{"XDG_DATA_HOME", temp.path().c_str()};
    std::filesystem::path folder = temp.path() / "Marrowtide/glimmerfen/saves/offline_profile";
    std::filesystem::path save = folder / "progress.save";
    std::filesystem::path backup = folder / "backup.save";
};

}  // namespace gf::test
