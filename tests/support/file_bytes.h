#pragma once

// A file's bytes read and written whole, for tests that compare or spoil
// what the program wrote; and the first lines of a text written with CR LF
// line ends, as the settings files are.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace korva::test {

// The whole file, or "" when it cannot be read.
inline std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// The first `n` lines of `bytes`, each with its "\r\n".
inline std::string FirstLines(const std::string& bytes, int n) {
    size_t end = 0;
    for (int i = 0; i < n; ++i) end = bytes.find("\r\n", end) + 2;
    return bytes.substr(0, end);
}

}  // namespace korva::test
