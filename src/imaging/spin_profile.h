#pragma once

// Marketplace profiles of the spin export: what a shop's own site ("web", the
// export as it always was) or a marketplace ("amazon") asks of a 360° package,
// as a preset of the export's choices, limits the export refuses to go past,
// and the rules its check holds a finished folder to (imaging/profile_check.h).
// Each rule has a short name the check reports it by; the README lists them
// with where each comes from.
//
// The "amazon" rules are Amazon's published 360° View requirements: 24, 48 or
// 72 frames of one full turn, the first at 0° facing the camera, turning
// counter-clockwise; background removed to pure white; square frames with the
// centre of rotation in the middle, 1,500 to 2,500 pixels; PNG; the product
// filling 85 % of the frame's width or height in at least one frame; one zip
// per product, named and laid out by its ASIN. A turn shot clockwise is put in
// counter-clockwise order (frame 1, then the last, back to the second).
//
// Pure white needs the cut-out stage (imaging/cutout/), so a profile that asks
// for it presets the background white and, unless a crop is given, centring,
// whose one square crop for the turn has the table's axis in its middle: the
// export runs the stage for those choices. A choice made after the profile
// that leaves the frames not on pure white (the background kept) is the
// operator's: the profile's own check then refuses any frame not on pure
// white, rather than publishing a package the marketplace would reject.

#include <string>
#include <vector>

#include "imaging/spin_export.h"

namespace korva::imaging {

struct ProfileRule {
    const char* name;  // as the check reports it: "square", "white", ...
    const char* text;  // the rule in a few words
};

struct SpinProfile {
    const char* name;   // "web", "amazon"
    const char* title;  // "Web shop", "Amazon 360° View"
    // The preset applied by profile=NAME: frame names and the long edge.
    const char* nameTemplate;
    int startIndex, padding;
    int longEdge;
    bool png;                 // PNG frames (lossless, for white that stays 255), else JPEG
    int leastEdge, mostEdge;  // frame sizes allowed; 0: any the export makes
    bool square;              // square frames: the crop about the axis unless one is given
    bool white;               // the product on pure white
    bool counterClockwise;    // frames in counter-clockwise order
    std::vector<int> counts;  // frame counts allowed; empty: any
    double fill;              // share of the frame the product spans in one frame; 0: none
    const char* zipName;      // "{base}.zip", "{base}_360.zip"
    const char* zipFolder;    // "{base}" for a folder inside the zip; "": the frames at its top
    const char* baseRule;     // what the base name must be, "" for any file name
    std::vector<ProfileRule> rules;
};

// The profiles by name; nullptr for a name there is none of.
const SpinProfile* FindSpinProfile(const std::string& name);
// Their names in order, for messages and lists ("web", "amazon").
std::vector<std::string> SpinProfileNames();

// profile=NAME: the profile's preset over `s` (words after it may change it
// within the profile's limits). False with a reason for an unknown name.
bool ApplySpinProfile(SpinSettings& s, const std::string& name, std::string* error);

// Why the settings break the profile they name, before any picture is read
// ("the amazon profile's size rule: ..."); empty when they keep it.
std::string SpinProfileSettingsProblem(const SpinSettings& s);

// Why a turn of `frames` frames `width` × `height` pixels made with `s`
// breaks its profile; empty when it keeps it.
std::string SpinProfileTurnProblem(const SpinSettings& s, int frames, int width, int height);

// Whether `base` is a name the profile takes (an ASIN for amazon).
bool SpinProfileTakesBase(const SpinProfile& p, const std::string& base);

// The zip's name and the folder inside it ("" for none), for `base`.
std::string SpinProfileZipName(const SpinProfile& p, const std::string& base);
std::string SpinProfileZipFolder(const SpinProfile& p, const std::string& base);

}  // namespace korva::imaging
