/*
 * Checks writing and reading JPEG data through the codec, along with the comment stored in the
 * file. Most tests build a picture, pass it through the Encode helper and then look at the header,
 * the decoded pixels or the comment. Two call TurboJPEG directly, because a picture flipped both
 * on writing and on reading would look right in a round trip. JPEG is lossy, so decoded colours
 * are compared within a tolerance. Failed calls must name the step that failed and give a message.
 */
#include "imaging/jpeg_codec.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstdlib>
#include <vector>

#include "imaging/jpeg_comment.h"
#include "imaging/pictures.h"

namespace korva::imaging {
namespace {

using test::MakePicture;
using test::Pixel;
using test::PixelAt;

std::vector<std::uint8_t> Encode(const PixelArray& p, int quality = 95, int divisor = 1,
                                 std::string_view comment = {}) {
    std::vector<std::uint8_t> jpeg;
    const JpegResult r = EncodeJpeg(p, quality, divisor, jpeg, comment);
    // A fatal ASSERT can't be used in a function that returns a value, so a failed encode is
    // recorded here and the test goes on with whatever bytes there are.
    EXPECT_TRUE(r) << r.message;
    return jpeg;
}

// The tolerance is per channel, in levels of 0 to 255; callers widen it where the expected colour
// is itself only an estimate.
void ExpectNear(const Pixel& got, const Pixel& want, int tolerance = 10) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], tolerance) << "channel " << c;
}

// 96 × 64 in four flat quadrants whose edges fall on 16-pixel block borders.
const Pixel kTopLeft{220, 30, 30}, kTopRight{30, 200, 40}, kBottomLeft{20, 40, 210},
    kBottomRight{250, 250, 250};
PixelArray Quadrants() {
    return MakePicture(96, 64, [](int x, int row) {
        if (row < 32) return x < 48 ? kTopLeft : kTopRight;
        return x < 48 ? kBottomLeft : kBottomRight;
    });
}

TEST(JpegCodecTest, WrittenSizeIsTheBufferOverTheDivisorRoundedHalfToEven) {
    struct Case {
        int width, height, divisor, jpegWidth, jpegHeight;
    };
    // Halves go to the even neighbour: 20/8 = 2.5 gives 2, 12/8 = 1.5 gives 2, 30/4 = 7.5 gives 8
    // and 10/4 = 2.5 gives 2.
    for (const Case c : {Case{3000, 2000, 4, 750, 500}, Case{64, 48, 1, 64, 48},
                         Case{20, 12, 8, 2, 2}, Case{30, 10, 4, 8, 2}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " / " << c.divisor);
        PixelArray p;
        ASSERT_TRUE(p.Create(c.width, c.height));
        JpegInfo info;
        ASSERT_TRUE(ReadJpegInfo(Encode(p, 80, c.divisor), info));
        EXPECT_EQ(info.width, c.jpegWidth);
        EXPECT_EQ(info.height, c.jpegHeight);
        EXPECT_EQ(info.channels, 3);
    }
}

// Decoded by TurboJPEG on its own, top-down RGB: the file must be right side up
// and the right way round, whatever our own decoder does. The quadrants sit in
// the top-left 48 × 32 pixels, the part a write with divisor 2 takes.
TEST(JpegCodecTest, WritesRightSideUpFromTheTopLeftPart) {
    const PixelArray picture = MakePicture(96, 64, [](int x, int row) {
        // Grey outside the part to be written: a write that shrank the whole picture, or took
        // another corner, would bring it into the result.
        if (x >= 48 || row >= 32) return Pixel{128, 128, 128};
        if (row < 16) return x < 24 ? kTopLeft : kTopRight;
        return x < 24 ? kBottomLeft : kBottomRight;
    });
    const std::vector<std::uint8_t> jpeg = Encode(picture, 95, 2);
    tjhandle tj = tjInitDecompress();
    std::vector<std::uint8_t> rgb(48 * 32 * 3);
    // A pitch of 0 means rows packed without padding, and flags of 0 mean the top row comes first.
    ASSERT_EQ(tjDecompress2(tj, jpeg.data(), jpeg.size(), rgb.data(), 48, 0, 32, TJPF_RGB, 0), 0);
    tjDestroy(tj);
    auto at = [&](int x, int row) {
        const std::uint8_t* p = &rgb[static_cast<std::size_t>((row * 48 + x) * 3)];
        return Pixel{p[0], p[1], p[2]};
    };
    // The colours meet at column 24, inside the 16-pixel block from 16 to 31, where compression
    // may blend them. Columns 8 and 40 lie in the blocks to either side.
    ExpectNear(at(8, 8), kTopLeft);
    ExpectNear(at(40, 8), kTopRight);
    ExpectNear(at(8, 24), kBottomLeft);
    ExpectNear(at(40, 24), kBottomRight);
}

TEST(JpegCodecTest, ScaledReadsFillTheTopLeftOfAFullSizeBuffer) {
    const std::vector<std::uint8_t> jpeg = Encode(Quadrants());
    for (int mode : {kReadWholeImage, kReadOneHalf, kReadOneQuarter, kReadOneEighth}) {
        const int d = ReadModeDivisor(mode);
        SCOPED_TRACE(d);
        PixelArray p;
        const JpegResult r = DecodeJpeg(jpeg, mode, p);
        ASSERT_TRUE(r) << r.message;
        ASSERT_EQ(p.Width(), 96);
        ASSERT_EQ(p.Height(), 64);
        ASSERT_EQ(p.BytesPerScanLine(), 288);
        // The buffer keeps the full 96 × 64 size and only this corner is filled: 12 × 8 pixels for
        // one eighth.
        const int w = 96 / d, h = 64 / d;
        ExpectNear(PixelAt(p, w / 4, h / 4), kTopLeft);
        ExpectNear(PixelAt(p, 3 * w / 4, h / 4), kTopRight);
        ExpectNear(PixelAt(p, w / 4, 3 * h / 4), kBottomLeft);
        ExpectNear(PixelAt(p, w - 1, h - 1), kBottomRight);
        for (int row = 0; row < 64; ++row) {
            for (int x = 0; x < 96; ++x) {
                // Pixels outside the reduced picture must be black.
                if (row >= h || x >= w) {
                    ASSERT_EQ(PixelAt(p, x, row), (Pixel{0, 0, 0})) << x << "," << row;
                }
            }
        }
    }
}

// Large enough for the emptied part to be cleared on a second core, and read
// after whole reads so that the buffers it reuses hold a picture already.
TEST(JpegCodecTest, ReducedReadsOfALargePictureClearEverythingElse) {
    const PixelArray picture = MakePicture(1400, 1000, [](int x, int row) {
        return Pixel{200, (x + row) % 200 + 40, 120};
    });
    const std::vector<std::uint8_t> jpeg = Encode(picture, 90);
    PixelArray p;
    for (int mode : {kReadOneHalf, kReadOneQuarter, kReadOneEighth}) {
        const int d = ReadModeDivisor(mode);
        SCOPED_TRACE(d);
        // Two whole reads into the same array, so that a buffer put aside by one read and taken up
        // by a later one also holds old pixels.
        for (int i = 0; i < 2; ++i) ASSERT_TRUE(DecodeJpeg(jpeg, kReadWholeImage, p));
        ASSERT_TRUE(DecodeJpeg(jpeg, mode, p));
        const int w = 1400 / d, h = 1000 / d;
        for (int line = 0; line <= p.Height(); ++line) {
            const std::span<const std::uint8_t> bytes = p.ScanLine(line);
            const bool decoded = line >= p.Height() - h && line < p.Height();
            // On a decoded line the check starts after the last reduced pixel, at byte 525 for a
            // width of 175, and takes in the pad bytes.
            for (std::size_t i = decoded ? 3 * static_cast<std::size_t>(w) : 0; i < bytes.size();
                 ++i)
                ASSERT_EQ(bytes[i], 0) << "line " << line << " byte " << i;
        }
        // The last reduced pixel stands for a block of d × d source pixels but is compared with
        // the block's first one. Across 8 pixels each way green climbs from 224 to 238, hence the
        // wider tolerance.
        ExpectNear(PixelAt(p, w - 1, h - 1), PixelAt(picture, 1400 - d, 1000 - d), 30);
        EXPECT_NEAR(PixelAt(p, 0, 0)[0], 200, 10);
    }
}

TEST(JpegCodecTest, GreyPicturesDecodeToThreeEqualChannels) {
    std::vector<std::uint8_t> grey(32 * 16);
    // Each row is the same ramp in steps of 8, from 0 to 248, so column x has the level x · 8.
    for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<std::uint8_t>(i % 32 * 8);
    tjhandle tj = tjInitCompress();
    // Given a null pointer, TurboJPEG allocates the output itself. That memory has to go back
    // through tjFree, so the bytes are copied into a vector first.
    unsigned char* raw = nullptr;
    unsigned long size = 0;
    ASSERT_EQ(tjCompress2(tj, grey.data(), 32, 0, 16, TJPF_GRAY, &raw, &size, TJSAMP_GRAY, 100, 0),
              0);
    const std::vector<std::uint8_t> jpeg(raw, raw + size);
    tjFree(raw);
    tjDestroy(tj);

    JpegInfo info;
    ASSERT_TRUE(ReadJpegInfo(jpeg, info));
    EXPECT_EQ(info.channels, 1);
    PixelArray p;
    ASSERT_TRUE(DecodeJpeg(jpeg, kReadWholeImage, p));
    // A picture with one channel in the file still takes three bytes per pixel in the buffer: 32 ·
    // 3 = 96.
    EXPECT_EQ(p.BytesPerScanLine(), 96);
    for (int x : {0, 13, 31}) {
        const Pixel px = PixelAt(p, x, 5);
        EXPECT_EQ(px[0], px[1]);
        EXPECT_EQ(px[1], px[2]);
        EXPECT_NEAR(px[0], x * 8, 3);
    }
}

TEST(JpegCodecTest, BadDataIsAnErrorAndLeavesTheBufferAlone) {
    const std::vector<std::uint8_t> good = Encode(Quadrants());
    // Offset of the first scan's data, after its start-of-scan marker.
    std::size_t scan = 2;
    while (!(good[scan] == 0xFF && good[scan + 1] == 0xDA)) ++scan;
    auto prefix = [&](std::size_t n) {
        return std::vector<std::uint8_t>(good.begin(), good.begin() + n);
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::int32_t mode;
        JpegStep step;
    };
    const Case cases[] = {
        {"empty", {}, kReadWholeImage, JpegStep::Header},
        {"text", {'h', 'e', 'l', 'l', 'o'}, kReadWholeImage, JpegStep::Header},
        {"start marker only", prefix(2), kReadWholeImage, JpegStep::Header},
        {"cut in the header", prefix(100), kReadWholeImage, JpegStep::Header},
        {"cut in the image data", prefix((scan + good.size()) / 2), kReadWholeImage,
         JpegStep::Decode},
        {"cut at scale", prefix((scan + good.size()) / 2), kReadOneEighth, JpegStep::Decode},
        {"unknown read mode", good, 3, JpegStep::Decode},
        // Refused from its header, before a full-size buffer is taken for it.
        {"larger than the program takes", test::WithClaimedSize(good, 20000, 12000),
         kReadWholeImage, JpegStep::Decode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PixelArray before = test::Uniform(3, 2, {1, 2, 3});
        // The array already holds a picture, so a decoder that resized or cleared it before
        // finding the error would be caught by the comparison below.
        PixelArray p = before;
        const JpegResult r = DecodeJpeg(c.bytes, c.mode, p);
        EXPECT_FALSE(r);
        EXPECT_EQ(r.failedStep, c.step);
        EXPECT_FALSE(r.message.empty());
        EXPECT_EQ(p, before);
    }
    PixelArray p;
    // The limit goes by the full size even for a one-eighth read, since the buffer is full size in
    // each mode: 20000 · 12000 = 240 million pixels.
    EXPECT_EQ(DecodeJpeg(test::WithClaimedSize(good, 20000, 12000), kReadOneEighth, p).message,
              "The picture is 240.0 MP (20000 × 12000 pixels), more than the 200 MP the program "
              "takes");
}

// The codec's handle is left unable to read headers after one it could not
// read; a damaged file must not make the pictures after it unreadable.
TEST(JpegCodecTest, APictureAfterADamagedHeaderReadsAsUsual) {
    const std::vector<std::uint8_t> good = Encode(Quadrants());
    // Begins like a JPEG and then turns to text, so it fails while the header is being read. The
    // span below points into this string, which must outlive it.
    const std::string damaged = "\xFF\xD8\xFF not a picture";
    const std::span<const std::uint8_t> bad(reinterpret_cast<const std::uint8_t*>(damaged.data()),
                                            damaged.size());
    PixelArray out;
    JpegInfo info;
    // The second round puts the damaged data after a successful read as well.
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(ReadJpegInfo(bad, info));
        EXPECT_FALSE(DecodeJpeg(bad, kReadWholeImage, out));
        const JpegResult read = DecodeJpeg(good, kReadOneHalf, out);
        EXPECT_TRUE(read) << read.message;
        EXPECT_TRUE(ReadJpegInfo(good, info));
        // The header reports the full width of 96, although the read just before was at half size.
        EXPECT_EQ(info.width, 96);
    }
}

TEST(JpegCodecTest, RefusesWhatCannotBeEncoded) {
    struct Case {
        const char* name;
        PixelArray picture;
        int quality, divisor;
    };
    const Case cases[] = {
        {"quality over 100", Quadrants(), 101, 1},
        {"divisor 0", Quadrants(), 90, 0},
        {"nothing left after reduction", test::Uniform(3, 3, {1, 1, 1}), 90, 8},
        {"empty picture", PixelArray(), 90, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> jpeg;
        const JpegResult r = EncodeJpeg(c.picture, c.quality, c.divisor, jpeg);
        EXPECT_EQ(r.failedStep, JpegStep::Encode);
        EXPECT_FALSE(r.message.empty());
    }
}

TEST(JpegCommentTest, StampedCommentSurvivesAndKeepsTheFileReadable) {
    const std::vector<std::uint8_t> jpeg = Encode(Quadrants(), 90, 1, "Angle 45.0");
    EXPECT_EQ(FindJpegComment(jpeg), "Angle 45.0");
    // Bytes 0 and 1 are the start marker; the JFIF segment, FF E0, must follow at once, so the
    // comment goes in after it.
    EXPECT_EQ(jpeg[2], 0xFF);
    EXPECT_EQ(jpeg[3], 0xE0) << "the JFIF header stays first";
    PixelArray p;
    EXPECT_TRUE(DecodeJpeg(jpeg, kReadWholeImage, p));

    EXPECT_EQ(FindJpegComment(Encode(Quadrants())), std::nullopt);
    // A comment marker whose two-byte length is cut after the first byte: the search has to give
    // up instead of reading past the end.
    EXPECT_EQ(FindJpegComment(std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0xFE, 0x00}),
              std::nullopt);
    std::vector<std::uint8_t> notJpeg = {'x', 'y'};
    EXPECT_FALSE(InsertJpegComment(notJpeg, "a"));
    std::vector<std::uint8_t> copy = jpeg;
    // One character over the limit is refused, and the bytes must be left exactly as they were.
    EXPECT_FALSE(InsertJpegComment(copy, std::string(kMaxJpegComment + 1, 'a')));
    EXPECT_EQ(copy, jpeg);
}

}  // namespace
}  // namespace korva::imaging
