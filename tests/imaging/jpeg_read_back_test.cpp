#include "imaging/jpeg_read_back.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "imaging/jpeg_codec.h"
#include "imaging/pictures.h"
#include "imaging/reduced_read.h"

namespace korva::imaging {
namespace {

// Edges, gradients and grain: every kind of block the encoder meets, and at
// quality 100 a file many times the size the encoder hands on at a time.
PixelArray Busy(int width, int height) {
    std::uint32_t seed = 12345;
    return test::MakePicture(width, height, [&](int x, int row) {
        seed = seed * 1664525u + 1013904223u;
        const int grain = static_cast<int>(seed >> 27) - 16;
        const int r = (x * 255) / width, g = (row * 255) / height;
        const int b = ((x / 37 + row / 23) % 2) ? 230 : 20;
        auto clamp = [](int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); };
        return test::Pixel{clamp(r + grain), clamp(g - grain), clamp(b + grain)};
    });
}

struct Case {
    int width, height, quality, divisor, readMode;
    const char* comment;
    int reducedQuality;  // of the reduced file made alongside the read
};

class ReadBackTest : public ::testing::TestWithParam<Case> {};

// What the read-back should give of `picture` encoded as in `c`: a
// quality-100 file read reduced is made from the pixels, any other read is
// DecodeJpeg's of the file.
bool MadeFromPixels(const Case& c) {
    return c.quality == 100 &&
           CanReduceAsRead(ReducedLength(c.width, c.divisor), ReducedLength(c.height, c.divisor),
                           ReadModeDivisor(c.readMode));
}

// The file is the one EncodeJpeg makes, and the picture read back is the one
// DecodeJpeg makes of that file: byte for byte where it is decoded, within 4
// levels (and exactly ReduceAsRead's) where it is made from the pixels.
TEST_P(ReadBackTest, GivesTheCodecsOwnFileAndItsOwnRead) {
    const Case c = GetParam();
    const PixelArray picture = Busy(c.width, c.height);
    std::vector<std::uint8_t> want;
    ASSERT_TRUE(EncodeJpeg(picture, c.quality, c.divisor, want, c.comment));
    PixelArray wantRead;
    const JpegResult decoded = DecodeJpeg(want, c.readMode, wantRead);
    ASSERT_TRUE(decoded) << decoded.message;

    JpegReadBack back;
    std::vector<std::uint8_t> got;
    const JpegResult encoded =
        back.Encode(picture, c.quality, c.divisor, got, c.comment, c.readMode, c.reducedQuality);
    ASSERT_TRUE(encoded) << encoded.message;
    EXPECT_TRUE(got == want) << got.size() << " bytes against " << want.size();
    ASSERT_TRUE(back.Pending());
    EXPECT_EQ(back.ReadMode(), c.readMode);
    // The picture it replaces is of another size and content.
    PixelArray gotRead = Busy(7, 5);
    const JpegResult read = back.Take(gotRead);
    ASSERT_TRUE(read) << read.message;
    if (MadeFromPixels(c)) {
        PixelArray made;
        ASSERT_TRUE(ReduceAsRead(picture, ReducedLength(c.width, c.divisor),
                                 ReducedLength(c.height, c.divisor), ReadModeDivisor(c.readMode),
                                 made));
        EXPECT_TRUE(gotRead == made);
        ASSERT_EQ(gotRead.Width(), wantRead.Width());
        ASSERT_EQ(gotRead.Height(), wantRead.Height());
        EXPECT_LE(test::WorstDifference(gotRead, wantRead), 4);
    } else {
        EXPECT_TRUE(gotRead == wantRead);
    }
    EXPECT_FALSE(back.Pending());

    // The reduced file made alongside is the one the codec makes of the
    // picture read, at the read's own scale; asked for any other, there is none.
    const std::int32_t scale = ReadModeDivisor(c.readMode);
    std::vector<std::uint8_t> wantReduced;
    ASSERT_TRUE(EncodeJpeg(gotRead, c.reducedQuality, scale, wantReduced, c.comment));
    const std::vector<std::uint8_t>* reduced = back.ReducedFile(c.reducedQuality, scale, c.comment);
    ASSERT_NE(reduced, nullptr);
    EXPECT_TRUE(*reduced == wantReduced)
        << reduced->size() << " bytes against " << wantReduced.size();
    EXPECT_EQ(back.ReducedFile(c.reducedQuality == 100 ? 99 : 100, scale, c.comment), nullptr);
    EXPECT_EQ(back.ReducedFile(c.reducedQuality, scale + 1, c.comment), nullptr);
    EXPECT_EQ(back.ReducedFile(c.reducedQuality, scale, "another note"), nullptr);
    back.Drop();
    EXPECT_EQ(back.ReducedFile(c.reducedQuality, scale, c.comment), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, ReadBackTest,
    ::testing::Values(Case{1200, 900, 100, 1, kReadOneHalf, "stamp: 30.0 deg", 100},
                      Case{1200, 900, 100, 1, kReadWholeImage, "", 92},
                      Case{1001, 751, 95, 1, kReadOneQuarter, "", 100},  // below 96: fast transform
                      Case{61, 47, 50, 1, kReadOneEighth, "x", 60},
                      Case{15, 40, 100, 1, kReadOneHalf, "", 100},  // too narrow
                      Case{1000, 700, 100, 2, kReadOneHalf, "", 100},
                      Case{1003, 757, 100, 1, kReadOneHalf, "odd", 75}));

TEST(ReadBackTest, KeepsItsMemoryAndReadsAgain) {
    JpegReadBack back;
    PixelArray into;
    for (int width : {800, 800, 640}) {
        const PixelArray picture = Busy(width, 480);
        std::vector<std::uint8_t> got, want;
        ASSERT_TRUE(back.Encode(picture, 100, 1, got, {}, kReadOneHalf));
        ASSERT_TRUE(EncodeJpeg(picture, 100, 1, want));
        EXPECT_TRUE(got == want);
        ASSERT_TRUE(back.Take(into));
        PixelArray made;
        ASSERT_TRUE(ReduceAsRead(picture, width, 480, 2, made));
        EXPECT_TRUE(into == made) << width;
    }
}

// A buffer kept for the files of a run does not move when a later picture
// gives a larger file: it grew once, to the most the codec can make of the
// picture's size, and each file in it is still the codec's own.
TEST(ReadBackTest, AKeptBufferDoesNotMoveWhenFilesGrow) {
    JpegReadBack back;
    PixelArray into;
    using Encoder = std::function<JpegResult(const PixelArray&, std::vector<std::uint8_t>&)>;
    const std::pair<const char*, Encoder> encoders[] = {
        {"codec", [](const PixelArray& p, auto& out) { return EncodeJpeg(p, 100, 1, out, "k"); }},
        {"read-back",
         [&](const PixelArray& p, auto& out) {
             JpegResult r = back.Encode(p, 100, 1, out, "k", kReadOneHalf);
             if (r) r = back.Take(into);
             return r;
         }},
    };
    const PixelArray flat = test::Uniform(640, 480, {90, 120, 150});
    const PixelArray busy = Busy(640, 480);
    for (const auto& [name, encode] : encoders) {
        SCOPED_TRACE(name);
        std::vector<std::uint8_t> kept;
        ASSERT_TRUE(encode(flat, kept));
        const std::uint8_t* memory = kept.data();
        const std::size_t flatSize = kept.size();
        ASSERT_TRUE(encode(busy, kept));
        EXPECT_GT(kept.size(), 4 * flatSize);  // the file did grow
        EXPECT_EQ(kept.data(), memory);
        std::vector<std::uint8_t> want;
        ASSERT_TRUE(EncodeJpeg(busy, 100, 1, want, "k"));
        EXPECT_TRUE(kept == want);
    }
}

// Where the two could differ, or there is nothing to read, it only encodes.
TEST(ReadBackTest, OnlyEncodesWhatItCannotReadBackExactly) {
    const PixelArray picture = Busy(160, 120);
    JpegReadBack back;
    std::vector<std::uint8_t> got, want;
    ASSERT_TRUE(EncodeJpeg(picture, 90, 1, want));
    ASSERT_TRUE(back.Encode(picture, 90, 1, got, {}, 13));  // no such read mode
    EXPECT_TRUE(got == want);
    EXPECT_FALSE(back.Pending());
    PixelArray untouched = Busy(5, 5);
    const PixelArray before = untouched;
    EXPECT_FALSE(back.Take(untouched));
    EXPECT_TRUE(untouched == before);

    // Quality 0 is the codec's to take or refuse, as EncodeJpeg leaves it.
    const bool codecTakes = static_cast<bool>(EncodeJpeg(picture, 0, 1, want));
    EXPECT_EQ(static_cast<bool>(back.Encode(picture, 0, 1, got, {}, kReadOneHalf)), codecTakes);
    if (codecTakes) {
        EXPECT_TRUE(got == want);
    }
    EXPECT_FALSE(back.Pending());

    // An environment that changes TurboJPEG's coding. Its handles are the
    // thread's, and an optimised encode leaves a handle unfit for the next
    // plain one, so this part has a thread of its own.
    std::vector<std::uint8_t> optimised;
    bool pending = true;
    std::thread([&] {
        ::setenv("TJ_OPTIMIZE", "1", 1);
        EXPECT_TRUE(EncodeJpeg(picture, 90, 1, want));
        EXPECT_TRUE(back.Encode(picture, 90, 1, optimised, {}, kReadOneHalf));
        ::unsetenv("TJ_OPTIMIZE");
        pending = back.Pending();
    }).join();
    EXPECT_TRUE(optimised == want);
    EXPECT_FALSE(pending);
}

}  // namespace
}  // namespace korva::imaging
