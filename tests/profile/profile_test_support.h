// Small file helpers shared by the profile tests; each test gets its own folder.
#pragma once

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace kx::test {

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ProfileTest : public ::testing::Test {
protected:
    std::filesystem::path Path(const std::string& name) const { return dir_.Path() + "/" + name; }
    std::filesystem::path Folder() const { return dir_.Path(); }

private:
    TempDir dir_;
};

} // namespace kx::test
