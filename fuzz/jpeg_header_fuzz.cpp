// JPEG headers and comments: any bytes give a picture size or a named
// failure, and a comment inserted into a file that takes one is found again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "imaging/jpeg_codec.h"
#include "imaging/jpeg_comment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    korva::imaging::JpegInfo info;
    const korva::imaging::JpegResult read = korva::imaging::ReadJpegInfo(bytes, info);
    if (!read && read.message.empty()) std::abort();
    (void)korva::imaging::FindJpegComment(bytes);

    std::vector<std::uint8_t> jpeg(data, data + size);
    const std::string comment = "angle=12.5";
    if (korva::imaging::InsertJpegComment(jpeg, comment)) {
        const auto found = korva::imaging::FindJpegComment(jpeg);
        if (!found) std::abort();
    }
    return 0;
}
