#pragma once
// A file's bytes in one string, for the tools that read workbooks, bundles and their
// descriptions whole.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tools {

/// Reads the whole file as bytes; false when it cannot be opened.
inline bool ReadWholeFile(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

} // namespace tools
