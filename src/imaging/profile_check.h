#pragma once

// The check of a finished package against its marketplace profile
// (imaging/spin_profile.h): `--check-profile NAME FOLDER` and the export's own
// last step for a marketplace profile. Each rule the folder breaks is named,
// with what breaks it; rules the folder gives nothing to check by (the turn's
// direction without a spin.json) are listed as not checked, never as kept.
//
// The product is told from the background by colour: on a frame whose edge is
// pure white, every pixel darker than 250 in any channel is the product. The
// background counts as pure white when at least 90 % of the frame's edge band
// (1 % of its side, 2 pixels at least) is 255, 255, 255 exactly; a product
// pixel in that band means the product is cut off by the frame. The centre of
// rotation is the mean of the product's midline over the turn, which the
// sideways swing of a product off the axis averages out over a full turn; it
// may lie 3 % of the width from the middle.

#include <filesystem>
#include <string>
#include <vector>

#include "imaging/spin_profile.h"

namespace korva::imaging {

struct RuleBreak {
    std::string rule;    // the rule's name: "square", "white", ...
    std::string detail;  // what breaks it: "B01234567X_03.png is 2000 x 1800 pixels"
};

struct ProfileReport {
    std::vector<RuleBreak> broken;
    std::vector<std::string> unchecked;  // "turn: no spin.json to read the turn from"
    bool Kept() const { return broken.empty(); }
    bool Breaks(const std::string& rule) const;
};

// Checks the package in `folder` against `profile`. `base` is the product's
// name; "" takes the folder's own name (an export's output folder is named so).
ProfileReport CheckProfileFolder(const SpinProfile& profile, const std::filesystem::path& folder,
                                 const std::string& base = "");

// The report as lines for the operator, starting with one that says whether
// the package keeps the profile's rules.
std::string ProfileReportText(const SpinProfile& profile, const std::filesystem::path& folder,
                              const ProfileReport& report);

}  // namespace korva::imaging
