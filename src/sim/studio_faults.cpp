/*
 * Sorts a comma-separated fault list into one list of exposure numbers per kind, item by item from
 * the left. The first bad item ends the read with its reason, and the faults read before it are
 * dropped.
 */
#include "sim/studio_faults.h"

#include <charconv>

namespace korva::sim {

std::optional<StudioFaults> ParseStudioFaults(std::string_view text, std::string* error) {
    StudioFaults faults;
    const auto fail = [error](const std::string& why) -> std::optional<StudioFaults> {
        if (error) *error = why;
        return std::nullopt;
    };
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        // Cuts the item off the front. A trailing comma leaves no text and passes, but an empty
        // item before a comma has no known kind and is refused.
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        const std::size_t at = item.find('@');
        const std::string_view kind = item.substr(0, at);
        std::vector<int>* list = kind == "stuck"  ? &faults.stuck
                                 : kind == "dark" ? &faults.dark
                                 : kind == "busy" ? &faults.busy
                                                  : nullptr;
        if (!list)
            return fail("\"" + std::string(item) + "\": the faults are stuck@K, dark@K and busy@K");
        const std::string_view number =
            at == std::string_view::npos ? std::string_view{} : item.substr(at + 1);
        int k = 0;
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), k);
        const int least = list == &faults.stuck ? 2 : 1;
        // from_chars stops at the first character it cannot use, so without the test on `end` "7x"
        // would pass as 7. A number too big for int shows in `ec`.
        if (number.empty() || ec != std::errc() || end != number.data() + number.size() ||
            k < least)
            return fail("\"" + std::string(item) + "\": K is the exposure it comes at, a whole " +
                        "number from " + std::to_string(least));
        list->push_back(k);
    }
    return faults;
}

}  // namespace korva::sim
