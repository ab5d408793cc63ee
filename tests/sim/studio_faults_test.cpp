// The faults the simulated studio plays, as KORVA_SIM_FAULT names them.

#include <gtest/gtest.h>

#include "sim/studio_faults.h"

namespace korva::sim {
namespace {

TEST(StudioFaults, AListOfKindsAtExposuresIsReadAndAnythingElseIsNamed) {
    std::string error;
    const std::optional<StudioFaults> f =
        ParseStudioFaults("stuck@7,dark@19,busy@28,dark@3", &error);
    ASSERT_TRUE(f) << error;
    EXPECT_EQ(f->stuck, std::vector<int>{7});
    // Exposures keep the order of the text: 19 was written before 3 and is not sorted behind it.
    EXPECT_EQ(f->dark, (std::vector<int>{19, 3}));
    EXPECT_EQ(f->busy, std::vector<int>{28});
    // An empty text is a valid list without faults, not an error. The assertion comes first
    // because the next line dereferences the result.
    ASSERT_TRUE(ParseStudioFaults("", &error));
    EXPECT_TRUE(ParseStudioFaults("", &error)->empty());

    // Each message quotes only the item at fault, not the whole list, so the gap between two
    // commas is quoted as an empty string. The lowest exposure is 2 for stuck and 1 for dark and
    // busy.
    const struct {
        const char* text;
        const char* why;
    } bad[] = {
        {"jam@7", "\"jam@7\": the faults are stuck@K, dark@K and busy@K"},
        {"dark", "\"dark\": K is the exposure it comes at, a whole number from 1"},
        {"dark@0", "\"dark@0\": K is the exposure it comes at, a whole number from 1"},
        {"busy@2x", "\"busy@2x\": K is the exposure it comes at, a whole number from 1"},
        {"stuck@1", "\"stuck@1\": K is the exposure it comes at, a whole number from 2"},
        {"dark@3,,busy@4", "\"\": the faults are stuck@K, dark@K and busy@K"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.text);
        EXPECT_FALSE(ParseStudioFaults(b.text, &error));
        EXPECT_EQ(error, b.why);
    }
}

}  // namespace
}  // namespace korva::sim
