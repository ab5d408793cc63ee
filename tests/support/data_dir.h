#pragma once

#include <cstdlib>
#include <filesystem>

namespace korva {

// The supplied motion command files: $KORVA_DATA_DIR when set, otherwise the
// project's data folder this test program was built from.
inline std::filesystem::path TestDataDir() {
    if (const char* dir = std::getenv("KORVA_DATA_DIR")) return dir;
    return KORVA_TEST_DATA_DIR;
}

}  // namespace korva
