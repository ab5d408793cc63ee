#include "imaging/jpeg_comment.h"

namespace korva::imaging {

namespace {

constexpr std::uint8_t kSOI = 0xD8;
constexpr std::uint8_t kEOI = 0xD9;
constexpr std::uint8_t kSOS = 0xDA;
constexpr std::uint8_t kCOM = 0xFE;

bool StartsLikeJpeg(std::span<const std::uint8_t> jpeg) {
    return jpeg.size() >= 2 && jpeg[0] == 0xFF && jpeg[1] == kSOI;
}

// One marker segment in front of the image data.
struct Segment {
    std::uint8_t marker = 0;
    std::size_t start = 0;    // offset of the 0xFF that opens the marker
    std::size_t payload = 0;  // offset of the bytes after the length field
    std::size_t end = 0;      // offset just past the segment
};

// Walks the header segments from the start marker to the first scan, calling
// `visit` for each until it returns false. Stops quietly at anything malformed.
template <typename Visit>
void WalkHeader(std::span<const std::uint8_t> jpeg, Visit visit) {
    if (!StartsLikeJpeg(jpeg)) return;
    std::size_t pos = 2;
    while (pos < jpeg.size() && jpeg[pos] == 0xFF) {
        const std::size_t start = pos;
        while (pos < jpeg.size() && jpeg[pos] == 0xFF) ++pos;  // fill bytes
        if (pos >= jpeg.size()) return;
        const std::uint8_t marker = jpeg[pos++];
        if (marker == kSOS || marker == kEOI) return;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length field
        if (pos + 2 > jpeg.size()) return;
        const std::size_t length = (std::size_t{jpeg[pos]} << 8) | jpeg[pos + 1];
        if (length < 2 || pos + length > jpeg.size()) return;
        if (!visit(Segment{marker, start, pos + 2, pos + length})) return;
        pos += length;
    }
}

}  // namespace

std::optional<std::string> FindJpegComment(std::span<const std::uint8_t> jpeg) {
    std::optional<std::string> comment;
    WalkHeader(jpeg, [&](const Segment& s) {
        if (s.marker != kCOM) return true;
        comment.emplace(jpeg.begin() + static_cast<std::ptrdiff_t>(s.payload),
                        jpeg.begin() + static_cast<std::ptrdiff_t>(s.end));
        return false;
    });
    return comment;
}

std::size_t JpegHeaderWants(std::span<const std::uint8_t> prefix) {
    // The same walk as WalkHeader, telling an end of the prefix from an end of
    // the header.
    const std::size_t size = prefix.size();
    if (size < 2) return 2;
    if (!StartsLikeJpeg(prefix)) return 0;
    std::size_t pos = 2;
    for (;;) {
        if (pos >= size) return pos + 1;
        if (prefix[pos] != 0xFF) return 0;
        while (pos < size && prefix[pos] == 0xFF) ++pos;
        if (pos >= size) return pos + 1;
        const std::uint8_t marker = prefix[pos++];
        if (marker == kSOS || marker == kEOI) return 0;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        if (pos + 2 > size) return pos + 2;
        const std::size_t length = (std::size_t{prefix[pos]} << 8) | prefix[pos + 1];
        if (length < 2) return 0;
        if (pos + length > size) return pos + length;
        if (marker == kCOM) return 0;
        pos += length;
    }
}

bool InsertJpegComment(std::vector<std::uint8_t>& jpeg, std::string_view comment) {
    if (!StartsLikeJpeg(jpeg) || comment.size() > kMaxJpegComment) return false;
    std::size_t at = 2;
    WalkHeader(jpeg, [&](const Segment& s) {
        if (s.marker < 0xE0 || s.marker > 0xEF || s.start != at) return false;
        at = s.end;
        return true;
    });
    const std::size_t length = comment.size() + 2;
    std::vector<std::uint8_t> segment = {0xFF, kCOM, static_cast<std::uint8_t>(length >> 8),
                                         static_cast<std::uint8_t>(length & 0xFF)};
    segment.insert(segment.end(), comment.begin(), comment.end());
    jpeg.insert(jpeg.begin() + static_cast<std::ptrdiff_t>(at), segment.begin(), segment.end());
    return true;
}

}  // namespace korva::imaging
