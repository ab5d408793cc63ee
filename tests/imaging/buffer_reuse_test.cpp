// Reading and writing picture after picture must not allocate a new picture-sized
// buffer each time: fresh memory costs nearly as much to touch as a whole decode.
// This program counts every large allocation made through operator new, aligned
// or not (the program's own buffers; TurboJPEG's working memory goes through
// malloc and is not counted), so a buffer allocated afresh for each picture
// shows up.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <utility>

#include "imaging/jpeg_codec.h"
#include "imaging/jpeg_file.h"
#include "imaging/pictures.h"
#include "support/temp_dir.h"

namespace {
constexpr std::size_t kLarge = 64 * 1024;
std::atomic<int> largeAllocations{0};

void* Allocate(std::size_t n) {
    if (n >= kLarge) ++largeAllocations;
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}

// Picture-sized blocks are allocated aligned to huge pages.
void* AllocateAligned(std::size_t n, std::align_val_t alignment) {
    if (n >= kLarge) ++largeAllocations;
    const auto a = static_cast<std::size_t>(alignment);
    if (void* p = std::aligned_alloc(a, (n + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n, std::align_val_t a) {
    return AllocateAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return AllocateAligned(n, a);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

void* operator new(std::size_t n) {
    return Allocate(n);
}
void* operator new[](std::size_t n) {
    return Allocate(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace korva::imaging {
namespace {

// 640 × 480 with noise, so that both the pixels (about 900 KB) and the JPEG file
// (several hundred KB) count as large.
PixelArray Noisy() {
    std::uint32_t n = 7;
    return test::MakePicture(640, 480, [&](int x, int row) {
        n = n * 1664525u + 1013904223u;
        return test::Pixel{static_cast<int>(n >> 24), (x + row) & 0xFF,
                           static_cast<int>(n >> 16) & 0xFF};
    });
}

// The count sees a picture's buffer, small or as large as a camera's picture.
TEST(BufferReuseTest, PictureBuffersAreCounted) {
    for (const auto& [width, height] : {std::pair{640, 480}, std::pair{2000, 1500}}) {
        largeAllocations = 0;
        PixelArray fresh;
        ASSERT_TRUE(fresh.Create(width, height));
        EXPECT_EQ(largeAllocations, 1) << width << " x " << height;
    }
}

TEST(BufferReuseTest, SteadyReadsAndWritesAllocateNoLargeBuffer) {
    TempDir dir;
    const PixelArray picture = Noisy();
    const std::filesystem::path file = dir.path() / "Shot0001.jpg";
    ASSERT_TRUE(WriteJpegFile(picture, file, 95, 1));
    std::vector<std::uint8_t> jpeg;
    ASSERT_TRUE(EncodeJpeg(picture, 95, 1, jpeg));
    ASSERT_GE(jpeg.size(), kLarge) << "the file must be large enough to be counted";

    PixelArray dib;
    std::vector<std::uint8_t> encoded;
    struct Case {
        const char* name;
        std::function<bool()> operation;
    };
    const Case cases[] = {
        {"decode whole", [&] { return bool(DecodeJpeg(jpeg, kReadWholeImage, dib)); }},
        {"decode at 1/4", [&] { return bool(DecodeJpeg(jpeg, kReadOneQuarter, dib)); }},
        {"read file", [&] { return bool(ReadJpegFile(dib, file, kReadWholeImage)); }},
        {"encode", [&] { return bool(EncodeJpeg(picture, 100, 1, encoded, "Angle 15")); }},
        {"write file", [&] { return bool(WriteJpegFile(picture, file, 100, 1, "Angle 15")); }},
        {"rewrite reduced", [&] { return bool(WriteJpegFile(dib, file, 90, 2)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first calls may set up the buffers that are kept.
        ASSERT_TRUE(c.operation());
        ASSERT_TRUE(c.operation());
        largeAllocations = 0;
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(c.operation());
        EXPECT_EQ(largeAllocations, 0);
    }
    EXPECT_EQ(dib.Width(), 640) << "the reads really took place";
}

// The codec's handle is kept between pictures: a damaged file must not leave it
// in a state that spoils the next, good one.
TEST(BufferReuseTest, AReadAfterAFailedOneIsWhole) {
    const PixelArray picture = Noisy();
    std::vector<std::uint8_t> jpeg;
    ASSERT_TRUE(EncodeJpeg(picture, 95, 1, jpeg));
    const std::vector<std::uint8_t> cut(
        jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() * 2 / 3));
    for (std::int32_t mode : {kReadWholeImage, kReadOneEighth}) {
        SCOPED_TRACE(mode);
        PixelArray first, again;
        ASSERT_TRUE(DecodeJpeg(jpeg, mode, first));
        EXPECT_EQ(DecodeJpeg(cut, mode, again).failedStep, JpegStep::Decode);
        const JpegResult r = DecodeJpeg(jpeg, mode, again);
        ASSERT_TRUE(r) << r.message;
        EXPECT_EQ(again, first);
    }
}

}  // namespace
}  // namespace korva::imaging
