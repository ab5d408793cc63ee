/*
 * Checks that a JPEG decoded on two cores gives the same pixels as TurboJPEG's decode on one
 * thread, and that it declines or fails where it should. Each test encodes a synthetic picture in
 * memory and hands it to DecodeRgbxOnTwoCores together with a buffer laid out for a given size and
 * stride. The result code says which way it went: Done is compared line by line with the whole
 * decode, NotSplit must leave the marked bytes alone, and Failed is expected for a wrong size or
 * damaged data. Every test skips itself below two usable cores.
 */
#include "imaging/split_decode.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "imaging/two_cores.h"

namespace korva::imaging {
namespace {

// Gradients, hard edges and grain, so every block differs from its neighbours
// and the chroma smoothing across the cut has something to smooth.
std::vector<std::uint8_t> Busy(int width, int height) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    std::uint32_t seed = 99;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The start value is fixed and unsigned arithmetic wraps, so a given size yields the
            // same picture on every run and a failure can be repeated. The top bits serve as
            // grain: seed >> 29 adds 0 to 7, seed >> 30 takes away 0 to 3.
            seed = seed * 1664525u + 1013904223u;
            std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            // The cast keeps the low eight bits, so a sum past the end wraps into another hard
            // edge: at width 2400 the last pixel's 254 plus 7 is 261, stored as 5.
            p[0] = static_cast<std::uint8_t>(x * 255 / width + (seed >> 29));
            p[1] = static_cast<std::uint8_t>(((x / 13 + y / 7) % 2) ? 220 : 30);
            p[2] = static_cast<std::uint8_t>(y * 255 / height - (seed >> 30));
        }
    return rgb;
}

std::vector<std::uint8_t> Encode(int width, int height, int subsampling, int flags = 0) {
    const std::vector<std::uint8_t> rgb = Busy(width, height);
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0 TurboJPEG allocates the output itself, so it must be copied
    // out before tjFree releases it. The pitch of 0 means rows packed without padding, as Busy
    // lays them out.
    EXPECT_EQ(tjCompress2(tj, rgb.data(), width, 0, height, TJPF_RGB, &out, &size, subsampling, 92,
                          flags),
              0);
    std::vector<std::uint8_t> jpeg(out, out + size);
    tjFree(out);
    tjDestroy(tj);
    return jpeg;
}

// TurboJPEG's one-thread decode, as the views made it before.
bool WholeDecode(const std::vector<std::uint8_t>& jpeg, int width, int height,
                 std::vector<std::uint8_t>& rgbx) {
    rgbx.assign(static_cast<std::size_t>(width) * 4 * height, 0);
    tjhandle tj = tjInitDecompress();
    // A nonzero result covers warnings about corrupt data as well as fatal errors, which is what
    // lets damaged files count as failed here.
    const int r = tjDecompress2(tj, jpeg.data(), jpeg.size(), rgbx.data(), width, width * 4, height,
                                TJPF_RGBX, 0);
    tjDestroy(tj);
    return r == 0;
}

struct Case {
    int width, height, subsampling;
};

class SplitDecodeTest : public ::testing::TestWithParam<Case> {};

TEST_P(SplitDecodeTest, EveryLineIsTheWholeDecodesLine) {
    if (UsableCores() < 2) GTEST_SKIP() << "one core: pictures are not split";
    const Case c = GetParam();
    const std::vector<std::uint8_t> jpeg = Encode(c.width, c.height, c.subsampling);
    std::vector<std::uint8_t> whole;
    ASSERT_TRUE(WholeDecode(jpeg, c.width, c.height, whole));
    // A stride wider than the lines, whose pad must stay untouched.
    const std::size_t stride = static_cast<std::size_t>(c.width) * 4 + 8;
    std::vector<std::uint8_t> split(stride * c.height, 0xA5);
    // Must stop the test on any other result, since the buffer would then not hold a finished
    // picture to compare.
    ASSERT_EQ(DecodeRgbxOnTwoCores(jpeg, split.data(), c.width, c.height, stride),
              SplitDecode::Done);
    int firstBad = -1;
    for (int y = 0; y < c.height && firstBad < 0; ++y)
        if (std::memcmp(&split[y * stride], &whole[static_cast<std::size_t>(y) * c.width * 4],
                        static_cast<std::size_t>(c.width) * 4) != 0 ||
            split[y * stride + stride - 1] != 0xA5)
            firstBad = y;
    EXPECT_EQ(firstBad, -1) << "line " << firstBad << " differs";
}

// Odd sizes leave partly filled blocks at the edges: 4:2:0 codes 16 x 16 pixel units, so 1799
// lines make 112 full rows and a last one of 7 lines.
INSTANTIATE_TEST_SUITE_P(
    Samplings, SplitDecodeTest,
    ::testing::Values(Case{2400, 1800, TJSAMP_420}, Case{2401, 1799, TJSAMP_420},
                      Case{2400, 1800, TJSAMP_422}, Case{2048, 2100, TJSAMP_444},
                      Case{2400, 1800, TJSAMP_440}, Case{2400, 1801, TJSAMP_GRAY},
                      Case{4200, 1003, TJSAMP_411}));

// Files that must be read whole, and pictures too small to pay for a thread,
// are left to the one-thread decode: nothing is written.
TEST(SplitDecodeLimitsTest, LeavesWhatDoesNotPay) {
    if (UsableCores() < 2) GTEST_SKIP() << "one core: pictures are not split";
    struct Limit {
        const char* name;
        int width, height, flags;
    };
    // The progressive picture has the size and sampling of a case that does split, so the flag
    // alone makes the difference.
    for (const Limit l :
         {Limit{"progressive", 2400, 1800, TJFLAG_PROGRESSIVE}, Limit{"small", 1200, 900, 0}}) {
        SCOPED_TRACE(l.name);
        const std::vector<std::uint8_t> jpeg = Encode(l.width, l.height, TJSAMP_420, l.flags);
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(l.width) * 4 * l.height, 7);
        EXPECT_EQ(DecodeRgbxOnTwoCores(jpeg, pixels.data(), l.width, l.height,
                                       static_cast<std::size_t>(l.width) * 4),
                  SplitDecode::NotSplit);
        EXPECT_EQ(pixels.front(), 7);
        EXPECT_EQ(pixels.back(), 7);
    }
}

// Memory laid out for another size than the file's is never written past.
TEST(SplitDecodeLimitsTest, AFileOfAnotherSizeFails) {
    if (UsableCores() < 2) GTEST_SKIP() << "one core: pictures are not split";
    const std::vector<std::uint8_t> jpeg = Encode(2800, 1800, TJSAMP_420);
    // Each pair changes one dimension and keeps the other, so width and height are checked
    // separately. At 2600 x 1800 the buffer has 18,720,000 bytes, while the file's own size would
    // need 20,160,000.
    for (const auto& [width, height] : {std::pair{2600, 1800}, std::pair{2800, 1700}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * 4 * height);
        EXPECT_EQ(DecodeRgbxOnTwoCores(jpeg, pixels.data(), width, height,
                                       static_cast<std::size_t>(width) * 4),
                  SplitDecode::Failed);
    }
}

// A damaged or cut-short file fails as TurboJPEG's decode of it fails, wherever
// the damage lies: in the top band, which both threads read, or in the bottom.
TEST(SplitDecodeLimitsTest, DamageFailsTheDecodeAsTheWholeDecodeFails) {
    if (UsableCores() < 2) GTEST_SKIP() << "one core: pictures are not split";
    const int width = 2400, height = 1800;
    const std::vector<std::uint8_t> good = Encode(width, height, TJSAMP_420);
    struct Damage {
        const char* name;
        std::vector<std::uint8_t> jpeg;
    };
    std::vector<std::uint8_t> cutTop(good.begin(), good.begin() + good.size() / 3);
    std::vector<std::uint8_t> cutBottom(good.begin(), good.end() - good.size() / 10);
    std::vector<std::uint8_t> markerTop = good, markerBottom = good;
    // A restart marker where none belongs: the entropy decoder warns.
    for (auto [file, at] :
         {std::pair{&markerTop, good.size() / 4}, {&markerBottom, good.size() * 9 / 10}}) {
        (*file)[at] = 0xFF;
        (*file)[at + 1] = 0xD3;
    }
    // Damage holds its own copy of the bytes, so the markers have to be written before this list
    // is built.
    for (const Damage& d :
         {Damage{"cut in the top band", cutTop}, Damage{"cut in the bottom band", cutBottom},
          Damage{"marker in the top band", markerTop},
          Damage{"marker in the bottom band", markerBottom}}) {
        SCOPED_TRACE(d.name);
        std::vector<std::uint8_t> whole;
        // Guards the premise: if TurboJPEG accepted the file, expecting Failed below would prove
        // nothing.
        ASSERT_FALSE(WholeDecode(d.jpeg, width, height, whole)) << "the damage must show";
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * 4 * height);
        EXPECT_EQ(DecodeRgbxOnTwoCores(d.jpeg, pixels.data(), width, height,
                                       static_cast<std::size_t>(width) * 4),
                  SplitDecode::Failed);
    }
}

}  // namespace
}  // namespace korva::imaging
