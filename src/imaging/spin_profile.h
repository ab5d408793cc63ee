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
// Pure white needs the cut-out stage (`--background white`, imaging/cutout/),
// which the export runs as its frame stage; centring gives the square crop on
// the axis. Without it the profile asks ProvideProductOnWhite for a step that
// works on the prepared frame (none is provided in the program: the cut-out
// needs the whole decoded picture and its plate), so the frames stay as
// photographed and the profile's own check refuses any that are not on pure
// white, rather than publishing a package the marketplace would reject.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "imaging/resample.h"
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

// The step that puts one frame's product on pure white and frames it, applied
// after its crop and colour conversion, on the export's two threads at once.
using ProductOnWhite = std::function<bool(int index, RgbImage& frame, std::string& error)>;
// Makes that step for one export's pictures; false with a reason when it
// cannot be made for them.
using ProductOnWhiteMaker =
    std::function<bool(const std::vector<std::filesystem::path>& sources, const SpinSettings& s,
                       ProductOnWhite& step, std::string& error)>;
// The cut-out stage provides its maker once, at start; an empty one withdraws it.
void ProvideProductOnWhite(ProductOnWhiteMaker maker);
ProductOnWhiteMaker ProvidedProductOnWhite();

}  // namespace korva::imaging
