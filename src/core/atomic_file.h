#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace korva {

// Writes `bytes` to `target` through a temporary file in the same folder that
// is flushed to disk and then renamed over the target, so a failed write never
// destroys the old file. An existing target keeps its permissions. Returns
// false and a readable reason in `error` when the file could not be written.
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         std::string* error);

// Reads a whole file; false with a reason when it cannot be read.
bool ReadWholeFile(const std::filesystem::path& path, std::string* bytes, std::string* error);

}  // namespace korva
