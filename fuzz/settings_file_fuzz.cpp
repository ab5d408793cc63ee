// Settings files: lines, values and numbers out of any bytes; the lines kept
// are never more than the reader needs, and a number read back prints the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/settings_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto lines = korva::core::SettingsFileLines(bytes);
    if (lines.size() > static_cast<std::size_t>(korva::core::kSettingsLines)) std::abort();
    for (const std::string& line : lines) {
        const std::string value = korva::core::SettingsLineValue(line);
        if (value.size() > line.size()) std::abort();
        if (const auto n = korva::core::SettingsNumber(value)) {
            if (korva::core::SettingsNumber(std::to_string(*n)) != n) std::abort();
        }
    }
    return 0;
}
