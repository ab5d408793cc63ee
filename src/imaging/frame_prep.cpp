/*
 * Takes a picture from its JPEG bytes to a finished sRGB file. Inspect reads the tags that Upright
 * and ToSrgbFrom then work from, and it builds the picture's colour conversion early, so a bad
 * profile shows up there. The two encoders label pixels as sRGB without converting them, so
 * ToSrgbFrom has to come first for a picture that carries a profile. The conversions are the one
 * state shared between threads, kept under a mutex; the upright and encode steps are static and
 * work on their arguments alone.
 */
#include "imaging/frame_prep.h"

#include <turbojpeg.h>

#include <QBuffer>
#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <QImageWriter>

#include "imaging/colour/srgb.h"
#include "imaging/jpeg_codec.h"

namespace korva::imaging {

FramePreparation::FramePreparation() = default;
FramePreparation::~FramePreparation() = default;

bool FramePreparation::Inspect(std::span<const std::uint8_t> jpeg, int& uprightWidth,
                               int& uprightHeight, PictureTags& tags, std::string& error) {
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    std::string why;
    if (!ReadThreadHeader(jpeg, width, height, subsampling, colourspace, &why)) {
        error = "not a readable JPEG (" + why + ")";
        return false;
    }
    if (!ReadPictureTags(jpeg, tags, &error)) return false;
    if (!tags.icc.empty()) {
        // A profile of no use fails here, before any frame is made.
        const Conversion& c = conversionFor(tags.icc);
        if (!c.toSrgb) {
            error = c.error;
            return false;
        }
    }
    // The upright size is set last, so a false return leaves both outputs as they were, though
    // `tags` may already be filled. A 6000 × 4000 picture tagged "Rotate 90 CW" gives 4000 × 6000.
    UprightSize(width, height, tags.orientation, uprightWidth, uprightHeight);
    return true;
}

// The result views the memory of either `decoded` or `scratch`, so both must outlive it. With
// orientation 1 `scratch` is left untouched.
RgbView FramePreparation::Upright(const RgbView& decoded, const PictureTags& tags,
                                  RgbImage& scratch) {
    if (tags.orientation == 1) return decoded;
    Orient(decoded, tags.orientation, scratch);
    return scratch.View();
}

const FramePreparation::Conversion& FramePreparation::conversionFor(
    const std::vector<std::uint8_t>& icc) {
    // The lock spans lookup and building, so a second thread wanting the same profile waits
    // instead of building it again. The reference stays good after unlocking: map nodes do not
    // move and no entry is erased here.
    std::lock_guard lock(mutex_);
    std::unique_ptr<Conversion>& c = conversions_[icc];
    if (!c) {
        c = std::make_unique<Conversion>();
        // A failure is kept as well: `toSrgb` stays null beside its error text, and later calls
        // get that answer without parsing the profile again.
        c->toSrgb = colour::ToSrgb::FromProfile(icc, &c->error);
    }
    return *c;
}

bool FramePreparation::ToSrgbFrom(const PictureTags& tags, RgbImage& frame, std::string& error) {
    if (tags.icc.empty()) return true;
    const Conversion& c = conversionFor(tags.icc);
    if (!c.toSrgb) {
        error = c.error;
        return false;
    }
    // Converts in place and outside the lock, so threads do not queue here for their pixels.
    c.toSrgb->Convert(frame.pixels.data(), static_cast<std::size_t>(frame.width) * frame.height);
    return true;
}

bool FramePreparation::Encode(const RgbImage& frame, FrameFormat format, int quality,
                              std::vector<std::uint8_t>& file, std::string& error,
                              bool fullColour) {
    // PNG ignores `quality` and `fullColour`. The line length is passed because the rows are
    // packed, while QImage would otherwise assume lines padded to 4 bytes: 5 pixels take 15 bytes,
    // not 16.
    if (format == FrameFormat::Png) {
        // Qt writes the sRGB profile as the file's iCCP chunk.
        QImage image(frame.pixels.data(), frame.width, frame.height, frame.width * 3,
                     QImage::Format_RGB888);
        image.setColorSpace(QColorSpace::SRgb);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(image)) {
            error = "cannot encode the frame as PNG: " + writer.errorString().toStdString();
            return false;
        }
        file.assign(bytes.begin(), bytes.end());
        return true;
    }
    // A null buffer makes TurboJPEG allocate the output itself, so both paths below release it
    // with tjFree.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    tjhandle enc = ThreadCompressor();
    if (!enc ||
        tjCompress2(enc, frame.pixels.data(), frame.width, frame.width * 3, frame.height, TJPF_RGB,
                    &buffer, &size, fullColour ? TJSAMP_444 : TJSAMP_420, quality, 0) != 0) {
        error =
            std::string("cannot encode the frame: ") + (enc ? tjGetErrorStr2(enc) : "no encoder");
        tjFree(buffer);
        return false;
    }
    file.assign(buffer, buffer + size);
    tjFree(buffer);
    InsertIccProfile(file, colour::SrgbProfile());
    return true;
}

bool FramePreparation::EncodeWithAlpha(const RgbImage& colour, std::span<const std::uint8_t> alpha,
                                       std::vector<std::uint8_t>& file, std::string& error) {
    // One coverage byte a pixel is required, since the loop indexes `alpha` by pixel: a 4 × 2
    // frame needs exactly 8.
    if (alpha.size() != static_cast<std::size_t>(colour.width) * colour.height) {
        error = "cannot encode the frame as PNG: its coverage is not of its size";
        return false;
    }
    QImage image(colour.width, colour.height, QImage::Format_RGBA8888);
    for (int y = 0; y < colour.height; ++y) {
        std::uint8_t* line = image.scanLine(y);
        // `row` counts pixels, not bytes: at width 100, x = 5, y = 2 is pixel 205, read from
        // colour bytes 615 to 617 and alpha[205].
        const std::size_t row = static_cast<std::size_t>(y) * colour.width;
        for (int x = 0; x < colour.width; ++x) {
            const std::uint8_t* p = colour.pixels.data() + (row + x) * 3;
            line[4 * x] = p[0];
            line[4 * x + 1] = p[1];
            line[4 * x + 2] = p[2];
            line[4 * x + 3] = alpha[row + x];
        }
    }
    image.setColorSpace(QColorSpace::SRgb);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // A quick compression level: 36 frames of a few megapixels each.
    writer.setQuality(70);
    if (!writer.write(image)) {
        error = "cannot encode the frame as PNG: " + writer.errorString().toStdString();
        return false;
    }
    file.assign(bytes.begin(), bytes.end());
    return true;
}

}  // namespace korva::imaging
