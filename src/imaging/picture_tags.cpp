/*
 * Walks a JPEG's marker segments and gathers or adds what describes its pixels, which stay encoded
 * throughout; a separate step turns decoded pixels upright. Reading and profile insertion share
 * one bounds-checked walk that hands each header segment to a callback, which can end it early.
 * Reading picks segments by marker and opening tag, takes the orientation from the Exif block and
 * joins the colour profile once its pieces are known to be complete. The orientation found there
 * is the number that the sizing, turning and naming functions take. Insertion cuts a profile into
 * the same numbered pieces that reading joins.
 */
#include "imaging/picture_tags.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace korva::imaging {

namespace {

constexpr std::uint8_t kSOS = 0xDA, kEOI = 0xD9, kAPP0 = 0xE0, kAPP1 = 0xE1, kAPP2 = 0xE2;
constexpr char kIccTag[] = "ICC_PROFILE";  // with its NUL: 12 bytes
constexpr std::size_t kIccHeader = 14;     // the tag, the piece's number and the count
constexpr char kExifTag[] = "Exif\0";      // "Exif" and two NULs: 6 bytes with the literal's
constexpr char kXmpTag[] = "http://ns.adobe.com/xap/1.0/";

// One header segment as the walk hands it over. The payload leaves out the marker and the two
// length bytes, and it is a view into the JPEG's bytes, so it must not outlive them or a change to
// them.
struct Segment {
    std::uint8_t marker = 0;
    std::size_t start = 0;  // the 0xFF that opens it
    std::size_t end = 0;    // just past it (fill bytes before the marker count in)
    std::span<const std::uint8_t> payload;
};

// Calls `visit` for each header segment up to the first scan.
template <typename Visit>
void walk(std::span<const std::uint8_t> jpeg, Visit visit) {
    if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return;
    std::size_t pos = 2;
    while (pos < jpeg.size() && jpeg[pos] == 0xFF) {
        const std::size_t start = pos;
        while (pos < jpeg.size() && jpeg[pos] == 0xFF) ++pos;
        if (pos >= jpeg.size()) return;
        const std::uint8_t marker = jpeg[pos++];
        // Compressed scan data follows SOS and is not framed by lengths, so the walk cannot step
        // over it.
        if (marker == kSOS || marker == kEOI) return;
        // TEM and the restart markers stand alone: no length follows them, and reading one would
        // misplace every later segment.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        if (pos + 2 > jpeg.size()) return;
        // Big-endian, and it counts its own two bytes: 00 10 is 16, a payload of 14 bytes.
        // Anything below 2 is malformed and would make the subtraction below wrap around.
        const std::size_t length = (std::size_t{jpeg[pos]} << 8) | jpeg[pos + 1];
        if (length < 2 || pos + length > jpeg.size()) return;
        if (!visit(Segment{marker, start, pos + length, jpeg.subspan(pos + 2, length - 2)})) return;
        pos += length;
    }
}

bool startsWith(std::span<const std::uint8_t> bytes, const char* tag, std::size_t n) {
    return bytes.size() >= n && std::memcmp(bytes.data(), tag, n) == 0;
}

// The orientation in the Exif block `tiff` (from its byte-order mark on); 1
// when it has none or it is malformed.
int exifOrientation(std::span<const std::uint8_t> tiff) {
    if (tiff.size() < 8) return 1;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 1;
    // Neither reader checks bounds, so each use must come after a test that its bytes are within
    // the block.
    auto u16 = [&](std::size_t at) -> std::uint32_t {
        return little ? tiff[at] | (tiff[at + 1] << 8) : (tiff[at] << 8) | tiff[at + 1];
    };
    auto u32 = [&](std::size_t at) -> std::uint32_t {
        return little ? u16(at) | (u16(at + 2) << 16) : (u16(at) << 16) | u16(at + 2);
    };
    if (u16(2) != 42) return 1;
    const std::size_t ifd = u32(4);
    // The offset comes from the file and may be anything. It is compared first, so that the
    // subtraction cannot wrap.
    if (ifd > tiff.size() || tiff.size() - ifd < 2) return 1;
    const std::size_t count = u16(ifd);
    for (std::size_t i = 0; i < count; ++i) {
        // Entries are 12 bytes each, after the 2-byte count: with the directory at 8, entry 0 is
        // at 10 and entry 1 at 22. The claimed count is not trusted; each entry is tested against
        // the block's end before it is read.
        const std::size_t entry = ifd + 2 + i * 12;
        if (entry + 12 > tiff.size()) return 1;
        if (u16(entry) != 0x0112) continue;
        // A SHORT, one of it, in the first two bytes of the value field.
        if (u16(entry + 2) != 3 || u32(entry + 4) != 1) return 1;
        const int value = static_cast<int>(u16(entry + 8));
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

}  // namespace

bool ReadPictureTags(std::span<const std::uint8_t> jpeg, PictureTags& tags, std::string* error) {
    tags = PictureTags{};
    // Keyed by piece number, so the pieces join in order however they are laid out in the file.
    // The views are copied out only after the checks.
    std::map<int, std::span<const std::uint8_t>> pieces;
    int count = 0;
    bool repeated = false, inconsistent = false, orientationSeen = false;
    walk(jpeg, [&](const Segment& s) {
        if (s.marker == kAPP1 && startsWith(s.payload, kExifTag, 6)) {
            tags.exif = true;
            // The first Exif block counts, as viewers read it.
            if (!orientationSeen) tags.orientation = exifOrientation(s.payload.subspan(6));
            // Set even when the block held no usable orientation, so a later Exif block never
            // overrides the first.
            orientationSeen = true;
        } else if (s.marker == kAPP1 && startsWith(s.payload, kXmpTag, sizeof kXmpTag)) {
            tags.xmp = true;
        } else if (s.marker == kAPP2 && startsWith(s.payload, kIccTag, sizeof kIccTag) &&
                   s.payload.size() >= kIccHeader) {
            const int number = s.payload[12], of = s.payload[13];
            if (count == 0) count = of;
            // The first piece fixes the count and the others must agree. A count of 0 also ends up
            // here, since no number from 1 up is within it.
            if (of != count || number < 1 || number > of) inconsistent = true;
            if (!pieces.emplace(number, s.payload.subspan(kIccHeader)).second) repeated = true;
        }
        return true;
    });
    // No profile at all is a success, with the profile left empty.
    if (pieces.empty()) return true;
    // With distinct numbers, all from 1 to the count, having as many pieces as the count proves
    // that none is missing. On failure the orientation and the Exif and XMP flags found so far
    // stay set, but the profile is empty.
    if (repeated || inconsistent || static_cast<int>(pieces.size()) != count) {
        if (error)
            *error = "its colour profile is damaged: " +
                     (repeated ? std::string("a piece of it comes twice")
                               : std::to_string(pieces.size()) + " of its " +
                                     std::to_string(count) + " pieces are there");
        return false;
    }
    for (const auto& [number, piece] : pieces)
        tags.icc.insert(tags.icc.end(), piece.begin(), piece.end());
    if (tags.icc.empty()) {
        if (error) *error = "its colour profile is damaged: its pieces hold nothing";
        return false;
    }
    return true;
}

void UprightSize(int width, int height, int orientation, int& uprightWidth, int& uprightHeight) {
    // Orientations 5 to 8 swap rows and columns; the others, and numbers out of range, keep the
    // shape.
    const bool turned = orientation >= 5 && orientation <= 8;
    uprightWidth = turned ? height : width;
    uprightHeight = turned ? width : height;
}

// Goes through the upright picture and fetches each pixel from its stored place, so every output
// pixel is written exactly once. The output rows are packed without padding, while the input
// follows its own stride. `stored` must not view the memory of `upright`, which is resized and
// written here.
void Orient(const RgbView& stored, int orientation, RgbImage& upright) {
    const int w = stored.width, h = stored.height;
    UprightSize(w, h, orientation, upright.width, upright.height);
    upright.pixels.resize(static_cast<std::size_t>(w) * h * 3);
    const int uw = upright.width, uh = upright.height;
    for (int v = 0; v < uh; ++v) {
        std::uint8_t* out = upright.pixels.data() + static_cast<std::size_t>(v) * uw * 3;
        for (int u = 0; u < uw; ++u) {
            // The stored pixel seen at (u, v) once upright.
            int x = u, y = v;
            switch (orientation) {
                case 2:
                    x = w - 1 - u;
                    break;
                case 3:
                    x = w - 1 - u;
                    y = h - 1 - v;
                    break;
                case 4:
                    y = h - 1 - v;
                    break;
                case 5:
                    x = v;
                    y = u;
                    break;
                // For a stored 3 × 2 picture the upright one is 2 × 3: its top left (0, 0) comes
                // from stored (0, 1), the bottom left, and its top right (1, 0) from stored (0,
                // 0).
                case 6:
                    x = v;
                    y = h - 1 - u;
                    break;
                case 7:
                    x = w - 1 - v;
                    y = h - 1 - u;
                    break;
                case 8:
                    x = w - 1 - v;
                    y = u;
                    break;
                default:
                    break;
            }
            const std::uint8_t* in = stored.data + y * stored.stride + std::ptrdiff_t{x} * 3;
            out[u * 3] = in[0];
            out[u * 3 + 1] = in[1];
            out[u * 3 + 2] = in[2];
        }
    }
}

const char* OrientationName(int orientation) {
    switch (orientation) {
        case 2:
            return "Mirror horizontal";
        case 3:
            return "Rotate 180";
        case 4:
            return "Mirror vertical";
        case 5:
            return "Mirror horizontal and rotate 270 CW";
        case 6:
            return "Rotate 90 CW";
        case 7:
            return "Mirror horizontal and rotate 90 CW";
        case 8:
            return "Rotate 270 CW";
        // Takes in 1 and numbers out of range alike, which Orient also treats as stored upright.
        default:
            return "Horizontal (normal)";
    }
}

bool InsertIccProfile(std::vector<std::uint8_t>& jpeg, std::span<const std::uint8_t> icc) {
    if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8 || icc.empty()) return false;
    // Moves past the APP0 segments that directly follow the start marker and stops at the first
    // other segment, or at a gap left by a standalone marker. Without any APP0 it stays at 2, just
    // behind the start marker.
    std::size_t at = 2;
    walk(jpeg, [&](const Segment& s) {
        if (s.marker != kAPP0 || s.start != at) return false;
        at = s.end;
        return true;
    });
    // A segment's 16-bit length reaches 65535 and includes its own 2 bytes, leaving 65533 for the
    // payload. Less the 14-byte header, that is 65519 bytes of profile in a piece.
    constexpr std::size_t kMostPiece = 65533 - kIccHeader;
    // Rounded up: a 100000-byte profile gives 2 pieces, of 65519 and 34481 bytes.
    const std::size_t count = (icc.size() + kMostPiece - 1) / kMostPiece;
    // The piece number and the count are one byte each. Nothing has been changed yet, so the JPEG
    // is left as it was.
    if (count > 255) return false;
    std::vector<std::uint8_t> segments;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t from = i * kMostPiece, n = std::min(kMostPiece, icc.size() - from);
        const std::size_t length = n + kIccHeader + 2;
        segments.insert(segments.end(), {0xFF, kAPP2, static_cast<std::uint8_t>(length >> 8),
                                         static_cast<std::uint8_t>(length & 0xFF)});
        segments.insert(segments.end(), kIccTag, kIccTag + sizeof kIccTag);
        // Pieces are numbered from 1, as ReadPictureTags requires.
        segments.push_back(static_cast<std::uint8_t>(i + 1));
        segments.push_back(static_cast<std::uint8_t>(count));
        segments.insert(segments.end(), icc.begin() + from, icc.begin() + from + n);
    }
    // One insertion of all the segments moves the rest of the file only once. A profile already in
    // the file is not removed, and ReadPictureTags would then reject the two together, so the JPEG
    // should come without one.
    jpeg.insert(jpeg.begin() + static_cast<std::ptrdiff_t>(at), segments.begin(), segments.end());
    return true;
}

}  // namespace korva::imaging
