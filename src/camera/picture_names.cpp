/*
 * Builds picture names and paths by joining text, and works out the numbers that follow a finished
 * run. A number that is padded or counted on goes through one helper that holds it in range;
 * elsewhere the number's text enters the name exactly as given.
 */
#include "camera/picture_names.h"

#include <filesystem>

#include "camera/file_names.h"
#include "core/vb.h"

namespace korva::camera {

namespace {
// The file and folder numbers the fields may hold; a text such as "1e30"
// or "-5" is held to these instead of overflowing when narrowed.
constexpr long kLargestNumber = 999999999;
long numberIn(std::string_view text) {
    return core::WholeWithin(core::Val(text), 0, kLargestNumber);
}
}  // namespace

std::string PictureNumberPart(std::string_view fileNumberText, bool bracketing,
                              std::string_view bracketCounterText) {
    // Only the file number is padded; the counter follows as it stands, so "7" with counter "12"
    // gives "000712".
    std::string part = PaddedNumber(numberIn(fileNumberText));
    if (bracketing) part += std::string(bracketCounterText);
    return part;
}

std::string RowPictureBase(std::string_view base, int row) {
    return std::string(base) + "_r" + std::to_string(row) + "_";
}

std::string PicturePath(std::string_view folder, std::string_view base, std::string_view numberPart,
                        std::string_view extension) {
    // The parts are joined as text first, because the path operator `/` would put a separator
    // between them.
    std::string name(base);
    name += numberPart;
    name += extension;
    return (std::filesystem::path(folder) / name).string();
}

std::string AutomaticFolderPath(std::string_view root, std::string_view base,
                                std::string_view folderNumberText) {
    std::string name(base);
    name += folderNumberText;
    return (std::filesystem::path(root) / name).string();
}

std::string TestPicturePath(std::string_view testFolder, std::string_view testBase,
                            std::string_view testNumberText) {
    std::string name(testBase);
    name += testNumberText;
    name += ".jpg";
    return (std::filesystem::path(testFolder) / name).string();
}

RunNumbers AdvanceRunNumbers(std::string_view folderNumberText) {
    RunNumbers n;
    n.folderNumber = std::to_string(numberIn(folderNumberText) + 100);
    // The new folder number is read back through numberIn, so it is capped again before the one is
    // added. "250" gives folder "350" and file "351".
    n.fileNumber = std::to_string(numberIn(n.folderNumber) + 1);
    return n;
}

std::string EventText(long eventNum, long eventValid, long numOfEvents, long typeOfPicture) {
    return std::to_string(eventNum) + " " + std::to_string(eventValid) + " " +
           std::to_string(numOfEvents) + " " + std::to_string(typeOfPicture);
}

}  // namespace korva::camera
