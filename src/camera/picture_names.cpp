#include "camera/picture_names.h"

#include <filesystem>

#include "camera/file_names.h"
#include "core/vb.h"

namespace korva {

std::string PictureNumberPart(std::string_view fileNumberText, bool bracketing,
                              std::string_view bracketCounterText) {
    std::string part = PaddedNumber(static_cast<long>(Val(fileNumberText)));
    if (bracketing) part += std::string(bracketCounterText);
    return part;
}

std::string PicturePath(std::string_view folder, std::string_view base, std::string_view numberPart,
                        std::string_view extension) {
    std::string name(base);
    name += numberPart;
    name += extension;
    return (std::filesystem::path(folder) / name).string();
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
    n.folderNumber = std::to_string(static_cast<long>(Val(folderNumberText)) + 100);
    n.fileNumber = std::to_string(static_cast<long>(Val("0" + n.folderNumber)) + 1);
    return n;
}

std::string EventText(long eventNum, long eventValid, long numOfEvents, long typeOfPicture) {
    return std::to_string(eventNum) + " " + std::to_string(eventValid) + " " +
           std::to_string(numOfEvents) + " " + std::to_string(typeOfPicture);
}

}  // namespace korva
