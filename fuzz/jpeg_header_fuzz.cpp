// JPEG headers, comments and tags: any bytes give a picture size or a named
// failure, an orientation Exif has, and a comment or colour profile inserted
// into a file that takes one is found again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "imaging/jpeg_codec.h"
#include "imaging/jpeg_comment.h"
#include "imaging/picture_tags.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    korva::imaging::JpegInfo info;
    const korva::imaging::JpegResult read = korva::imaging::ReadJpegInfo(bytes, info);
    if (!read && read.message.empty()) std::abort();
    (void)korva::imaging::FindJpegComment(bytes);

    korva::imaging::PictureTags tags;
    std::string why;
    const bool tagged = korva::imaging::ReadPictureTags(bytes, tags, &why);
    if (tags.orientation < 1 || tags.orientation > 8 || (!tagged && why.empty())) std::abort();
    if (tagged && tags.icc.empty()) {
        std::vector<std::uint8_t> withProfile(data, data + size);
        const std::vector<std::uint8_t> icc(70000, 0x5A);  // two pieces
        if (korva::imaging::InsertIccProfile(withProfile, icc)) {
            korva::imaging::PictureTags again;
            if (!korva::imaging::ReadPictureTags(withProfile, again, &why) || again.icc != icc)
                std::abort();
        }
    }

    std::vector<std::uint8_t> jpeg(data, data + size);
    const std::string comment = "angle=12.5";
    if (korva::imaging::InsertJpegComment(jpeg, comment)) {
        const auto found = korva::imaging::FindJpegComment(jpeg);
        if (!found) std::abort();
    }
    return 0;
}
