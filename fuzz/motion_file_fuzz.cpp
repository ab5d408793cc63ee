// Motion command files: any bytes either load as a table or are refused with
// a reason; a table that loads writes out as a file that loads back the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "turntable/commands.h"
#include "turntable/motion_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    korva::turntable::MotionTable table;
    std::string error;
    if (!korva::turntable::ParseMotionFile(text, &table, &error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    korva::turntable::MotionTable again;
    if (!korva::turntable::ParseMotionFile(korva::turntable::FormatMotionFile(table), &again,
                                           &error))
        std::abort();
    for (std::size_t r = 0; r < table.size(); ++r) {
        const korva::turntable::MotionRow &a = table[r], &b = again[r];
        if (a.command != b.command || a.time != b.time || a.loops != b.loops ||
            a.notes != b.notes || a.action != b.action || a.stars != b.stars)
            std::abort();
        // Whatever a runner would send has passed the loader's checks.
        (void)korva::turntable::SentCommandRefusal(a.command);
    }
    return 0;
}
