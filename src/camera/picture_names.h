#pragma once

// How stored pictures are named and how the file and folder numbers move on.

#include <string>
#include <string_view>

namespace korva::camera {

// Number part of a run picture: the file number with leading zeros ("7" →
// "0007", "1000" → "01000"), followed by the bracketing counter when the camera
// brackets ("0007" + "1" → "00071").
std::string PictureNumberPart(std::string_view fileNumberText, bool bracketing,
                              std::string_view bracketCounterText);

// The base name of row `row` (from 1) of a turn shot in rows: "Vase" and 2
// make "Vase_r2_", so its pictures are "Vase_r2_0007.jpg".
std::string RowPictureBase(std::string_view base, int row);

// folder / (base + numberPart + extension), with the platform's separator.
std::string PicturePath(std::string_view folder, std::string_view base, std::string_view numberPart,
                        std::string_view extension);

// The folder a run with "Automatic Folders" stores into: root / (base +
// folder number), as "Vase" and "100" under "/studio" make "/studio/Vase100".
std::string AutomaticFolderPath(std::string_view root, std::string_view base,
                                std::string_view folderNumberText);

// A kept test shot: folder / (test base + test number + ".jpg"), no leading zeros.
std::string TestPicturePath(std::string_view testFolder, std::string_view testBase,
                            std::string_view testNumberText);

struct RunNumbers {
    std::string fileNumber;    // "File #"
    std::string folderNumber;  // "Folder #"
};

// End-of-run advance: the folder number rises by 100 and the next file number
// is that folder number plus one ("000" → folder "100", file "101").
RunNumbers AdvanceRunNumbers(std::string_view folderNumberText);

// Text of the four parameters of a camera notification, e.g. "8 2 0 2".
std::string EventText(long eventNum, long eventValid, long numOfEvents, long typeOfPicture);

// The two notifications that announce a picture ready to be saved.
inline bool AnnouncesPicture(std::string_view eventText) {
    return eventText == "8 2 0 2" || eventText == "2 1 1 0";
}

}  // namespace korva::camera
