// Operator scripts: any text parses or is refused with its line named; every
// step parsed writes back as a line that parses to the same step.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    korva::app::script::ParseError error;
    const auto steps = korva::app::script::ParseScript(text, &error);
    if (!steps) {
        if (error.message.empty()) std::abort();
        return 0;
    }
    for (const korva::app::script::Step& step : *steps) {
        korva::app::script::ParseError again;
        const auto back =
            korva::app::script::ParseScript(korva::app::script::StepText(step), &again);
        if (!back || back->size() != 1) std::abort();
        korva::app::script::Step expected = step;
        expected.line = 1;
        if (!((*back)[0] == expected)) std::abort();
    }
    return 0;
}
