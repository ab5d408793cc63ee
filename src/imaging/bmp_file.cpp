/*
 * Turns pictures into uncompressed 24-bit BMP files and reads such files back. A QImage is
 * converted row by row into a buffer kept per thread, while a pixel array goes out as it stands
 * behind its headers; both ways use PutHeaders, so the two kinds of file share one header layout.
 * The reader checks header, size limit and file length before it takes memory for the picture,
 * then fills it block by block. The background writer runs the pixel array save on a thread of its
 * own and shares its result fields with that thread without a lock, so they may be read or reset
 * only after a join.
 */
#include "imaging/bmp_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "core/atomic_file.h"
#include "imaging/dib_section.h"
#include "imaging/picture_limit.h"
#include "imaging/pixel_array.h"
#include "imaging/pixel_rows.h"
#include "imaging/recycled_image.h"
#include "imaging/two_cores.h"

namespace korva::imaging {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
// There is no palette at 24 bits a pixel, so the pixels start right after the two headers, at byte
// 14 + 40 = 54.
constexpr std::size_t kPixelsOffset = kFileHeaderSize + kInfoHeaderSize;

// BMP fields are little-endian whatever the machine.
void Put16(char*& at, std::uint16_t v) {
    at[0] = static_cast<char>(v & 0xFF);
    at[1] = static_cast<char>(v >> 8);
    // The pointer is taken by reference, so this moves the caller's position and successive fields
    // land one behind the other.
    at += 2;
}
void Put32(char*& at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    at += 4;
}

// Needs room for 54 bytes at `at`. The order of the calls is the file layout itself: a field
// moved, dropped or written with the wrong width shifts all those behind it, and ReadBmpPicture
// looks for them at fixed offsets.
void PutHeaders(char* at, const BitmapInfoHeader& h, std::uint32_t fileSize) {
    *at++ = 'B';
    *at++ = 'M';
    Put32(at, fileSize);
    Put32(at, 0);  // two reserved words
    Put32(at, static_cast<std::uint32_t>(kPixelsOffset));
    Put32(at, h.biSize);
    Put32(at, static_cast<std::uint32_t>(h.biWidth));
    Put32(at, static_cast<std::uint32_t>(h.biHeight));
    Put16(at, h.biPlanes);
    Put16(at, h.biBitCount);
    Put32(at, h.biCompression);
    Put32(at, h.biSizeImage);
    for (int i = 0; i < 4; ++i) Put32(at, 0);  // resolution and palette: none
}

// One buffer serves every save on a thread: scratch pictures are saved after
// each shot, and a fresh full-size buffer each time costs more than the save.
std::string& ReusedBuffer() {
    thread_local std::string buffer;
    return buffer;
}

}  // namespace

std::string_view BmpFileBytes(const QImage& picture, std::string* error) {
    if (picture.isNull()) {
        if (error) *error = "There is no picture to save";
        return {};
    }
    // Both formats hold R, G, B and a fourth byte in that order, so such a picture is used without
    // converting, and the copy shares its pixels. The fourth byte has no place in a 24-bit file.
    const QImage rgbx =
        picture.format() == QImage::Format_RGBX8888 || picture.format() == QImage::Format_RGBA8888
            ? picture
            : picture.convertToFormat(QImage::Format_RGBX8888);
    const std::int32_t width = rgbx.width(), height = rgbx.height();
    // BMP lines are padded to a multiple of four bytes: 5 pixels hold 15 bytes of colour and take
    // 16.
    const std::size_t stride = static_cast<std::size_t>(BytesPerScanLine(width));
    const std::size_t fileSize = kPixelsOffset + stride * static_cast<std::size_t>(height);
    // The header keeps the file size in 32 bits, so a larger one would be cut short by the casts
    // below.
    if (fileSize > std::numeric_limits<std::uint32_t>::max()) {
        if (error) *error = "The picture is too large for a BMP file";
        return {};
    }
    BitmapInfoHeader header;
    header.biWidth = width;
    // A positive height says that the lines are stored bottom-up, which is the order the loop
    // below writes them in.
    header.biHeight = height;
    header.biSizeImage = static_cast<std::uint32_t>(fileSize - kPixelsOffset);

    std::string& buffer = ReusedBuffer();
    // The buffer grows but is not shrunk for a smaller picture. Old bytes need no clearing, since
    // headers, colours and pad bytes together overwrite everything up to fileSize.
    if (buffer.size() < fileSize) buffer.resize(fileSize);
    PutHeaders(buffer.data(), header, static_cast<std::uint32_t>(fileSize));
    char* pixels = buffer.data() + kPixelsOffset;
    // Each row goes to a scan line of its own, so separate ranges of rows can be written at once
    // without a lock.
    OnTwoCores(height, static_cast<std::int64_t>(fileSize),
               [&](std::int32_t first, std::int32_t last, int) {
                   for (std::int32_t row = first; row < last; ++row) {
                       // Bottom-up: the picture's last row is the file's first scan line.
                       auto* out = reinterpret_cast<std::uint8_t*>(
                           pixels + stride * static_cast<std::size_t>(height - 1 - row));
                       RgbxRowToBgr(rgbx.constScanLine(row), out, width);
                       // Pad bytes are zero, so equal pictures give equal files.
                       std::memset(out + 3 * static_cast<std::size_t>(width), 0,
                                   stride - 3 * static_cast<std::size_t>(width));
                   }
               });
    // The length is given explicitly because the buffer may still be longer from an earlier,
    // larger picture.
    return {buffer.data(), fileSize};
}

namespace {
// The file of a picture in the pixel layout, handed to `write` as its headers
// and its pixel block; false with a reason when there is no picture or it is
// too large for a BMP file.
template <typename Write>
bool WriteLayout(const PixelArray& pixels, const std::filesystem::path& path, std::string* error,
                 Write write) {
    const std::size_t fileSize = kPixelsOffset + pixels.ImageSize();
    std::string why;
    if (pixels.Width() == 0 || pixels.Height() == 0)
        why = "There is no picture to save to ";
    else if (fileSize > std::numeric_limits<std::uint32_t>::max())
        why = "The picture is too large for a BMP file: ";
    if (!why.empty()) {
        if (error) *error = why + path.string();
        return false;
    }
    BitmapInfoHeader header;
    header.biWidth = pixels.Width();
    header.biHeight = pixels.Height();
    header.biSizeImage = static_cast<std::uint32_t>(pixels.ImageSize());
    // The headers live on the stack and the pixels stay in the array, so `write` has to be done
    // with both parts before it returns.
    char head[kPixelsOffset];
    PutHeaders(head, header, static_cast<std::uint32_t>(fileSize));
    // The pixel layout is the file's pixel block byte for byte.
    const std::string_view parts[] = {
        {head, kPixelsOffset},
        {reinterpret_cast<const char*>(pixels.DIBSectionBitsPtr()), pixels.ImageSize()}};
    return write(std::span<const std::string_view>(parts));
}
}  // namespace

bool SavePicture(const PixelArray& pixels, const std::filesystem::path& path, std::string* error,
                 core::Durability durability) {
    return WriteLayout(pixels, path, error, [&](std::span<const std::string_view> parts) {
        return core::WriteFileAtomically(path, parts, error, durability);
    });
}

bool SavePictureAsSpare(const PixelArray& pixels, const std::filesystem::path& path,
                        std::string* error) {
    return WriteLayout(pixels, path, error, [&](std::span<const std::string_view> parts) {
        return core::WriteScratchSpare(path, parts, error);
    });
}

bool SavePicture(const QImage& picture, const std::filesystem::path& path, std::string* error,
                 core::Durability durability) {
    std::string why;
    const std::string_view bytes = BmpFileBytes(picture, &why);
    if (bytes.empty()) {
        // The path is joined on differently for the two reasons: "There is no picture to save to
        // a.bmp", but "The picture is too large for a BMP file: a.bmp".
        if (error) *error = why + (picture.isNull() ? " to " : ": ") + path.string();
        return false;
    }
    return core::WriteFileAtomically(path, bytes, error, durability);
}

namespace {

std::uint32_t Get32(const std::uint8_t* at) {
    // Each byte is widened to an unsigned 32-bit value first, so that a high top byte is not
    // shifted into a sign bit. The bytes 36 00 00 00 (hex) give 54.
    return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 |
           std::uint32_t{at[3]} << 24;
}
std::uint16_t Get16(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

// Reads exactly `count` bytes at `offset`; false at the file's end or an error.
bool ReadAt(int fd, std::uint8_t* into, std::size_t count, off_t offset) {
    while (count > 0) {
        // pread may deliver fewer bytes than asked for, so the loop goes on from where it stopped;
        // the offset is passed each time and the descriptor's own position plays no part.
        const ssize_t got = ::pread(fd, into, count, offset);
        if (got <= 0) return false;
        into += got;
        count -= static_cast<std::size_t>(got);
        offset += got;
    }
    return true;
}

// Closes the descriptor on every way out of ReadBmpPicture, which has many early returns; a failed
// open (-1) is left alone.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

QImage ReadBmpPicture(const std::filesystem::path& path, std::string* refusal) {
    const Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat st {};
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) return {};
    std::uint8_t head[kPixelsOffset];
    if (!ReadAt(file.fd, head, sizeof head, 0) || head[0] != 'B' || head[1] != 'M') return {};
    // The offsets follow the order PutHeaders writes: pixel start at 10, info header size at 14,
    // width at 18, height at 22, planes at 26, bits a pixel at 28, compression at 30.
    const std::uint32_t pixelsAt = Get32(head + 10);
    const std::int32_t width = static_cast<std::int32_t>(Get32(head + 18));
    const std::int32_t signedHeight = static_cast<std::int32_t>(Get32(head + 22));
    // A negative height is a picture stored top-down.
    if (Get32(head + 14) < kInfoHeaderSize || Get16(head + 26) != 1 || Get16(head + 28) != 24 ||
        Get32(head + 30) != 0 || width <= 0 || signedHeight == 0 ||
        signedHeight == std::numeric_limits<std::int32_t>::min())
        return {};
    // The smallest 32-bit value was turned away above because its negation does not fit the type.
    const std::int32_t height = signedHeight < 0 ? -signedHeight : signedHeight;
    if (!PictureSizeAccepted(width, height)) {
        if (refusal) *refusal = PictureSizeRefusal(width, height);
        return {};
    }
    const std::size_t stride = static_cast<std::size_t>(BytesPerScanLine(width));
    // A file shorter than its header promises is refused before the picture is allocated. Pixels
    // may start later than byte 54, and bytes after the last line are ignored.
    if (pixelsAt < kPixelsOffset || static_cast<std::uint64_t>(st.st_size) <
                                        pixelsAt + stride * static_cast<std::size_t>(height))
        return {};
    QImage picture = RecycledImage(width, height, QImage::Format_RGBX8888);
    if (picture.isNull()) return {};
    // Some megabytes of lines at a time, each turned into the picture's row.
    const std::size_t lines = std::max<std::size_t>(1, (std::size_t{4} << 20) / stride);
    thread_local std::vector<std::uint8_t> block;
    // At 4000 pixels a line takes 12000 bytes and the block holds 349 of them; a line longer than
    // 4 MiB still gets a block of one.
    block.resize(lines * stride);
    for (std::int32_t first = 0; first < height;) {
        const std::int32_t count =
            static_cast<std::int32_t>(std::min<std::size_t>(lines, height - first));
        if (!ReadAt(file.fd, block.data(), stride * static_cast<std::size_t>(count),
                    static_cast<off_t>(pixelsAt + stride * static_cast<std::size_t>(first))))
            return {};
        for (std::int32_t i = 0; i < count; ++i) {
            const std::int32_t line = first + i;
            const std::int32_t row = signedHeight > 0 ? height - 1 - line : line;
            BgrRowToRgbx(block.data() + stride * static_cast<std::size_t>(i), picture.scanLine(row),
                         width);
        }
        first += count;
    }
    return picture;
}

// The worker uses this object's members, and destroying a std::thread that is still joinable ends
// the program.
BehindWriter::~BehindWriter() {
    join();
}

void BehindWriter::join() {
    // Also keeps a failure from being counted twice: written_ stays false after a failed write, so
    // without this return a second Finish would report it again.
    if (!worker_.joinable()) return;
    worker_.join();
    // Only the first failure since the last Finish is kept; later ones do not replace its reason.
    if (!written_ && !failed_) {
        failed_ = true;
        firstWhy_ = why_;
    }
}

void BehindWriter::Start(const PixelArray& pixels, std::filesystem::path path,
                         std::filesystem::path spareOf) {
    // Must come before the resets, which would otherwise race with the running worker, and before
    // the assignment to worker_, which may not replace a thread that is still joinable.
    join();
    written_ = false;
    why_.clear();
    prepared_ = false;
    // The pixels are captured by reference and not copied, while the paths move into the thread's
    // own closure.
    worker_ = std::thread([this, &pixels, path = std::move(path), spareOf = std::move(spareOf)] {
        written_ = SavePicture(pixels, path, &why_, core::Durability::Scratch);
        // The spare is tried even when the scratch file failed. Its own failure shows only in
        // prepared_ and does not make Finish return false.
        prepared_ = !spareOf.empty() && SavePictureAsSpare(pixels, spareOf, nullptr);
    });
}

bool BehindWriter::Finish(std::string* error) {
    join();
    const bool ok = !failed_;
    if (!ok && error) *error = firstWhy_;
    // Clears the outcome for the next round of writes. If the second of three writes failed, this
    // call reports it although the third went well, and the next call starts afresh.
    failed_ = false;
    firstWhy_.clear();
    return ok;
}

}  // namespace korva::imaging
