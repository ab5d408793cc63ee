#pragma once

// Camera-like JPEG files for the published-frame tests: Exif blocks written
// byte by byte (orientation, the owner's name, a serial number, GPS), ICC
// profiles in APP2 pieces, and an Adobe RGB (1998) profile made with Little
// CMS from the colour space's published primaries, white and gamma.

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/jpeg_codec.h"
#include "imaging/pixel_array.h"

namespace korva::imaging::test {

using Bytes = std::vector<std::uint8_t>;

// Adobe RGB (1998): D65 white, primaries (0.64, 0.33), (0.21, 0.71), (0.15,
// 0.06), gamma 563/256.
inline constexpr double kAdobeGamma = 563.0 / 256.0;

inline Bytes AdobeRgbProfile() {
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, kAdobeGamma);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(gamma);
    cmsMLU* description = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(description, "en", "US", "Adobe RGB (1998)");
    cmsWriteTag(p, cmsSigProfileDescriptionTag, description);
    cmsMLUfree(description);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(p, nullptr, &size);
    Bytes bytes(size);
    cmsSaveProfileToMem(p, bytes.data(), &size);
    cmsCloseProfile(p);
    return bytes;
}

// A profile for Lab pictures: one of a colour space the export does not take
// (CMYK would be another).
inline Bytes LabProfile() {
    cmsHPROFILE p = cmsCreateLab4Profile(nullptr);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(p, nullptr, &size);
    Bytes bytes(size);
    cmsSaveProfileToMem(p, bytes.data(), &size);
    cmsCloseProfile(p);
    return bytes;
}

// Adobe RGB 8-bit values to sRGB, by the colour spaces' own formulas: linear
// light, through CIE XYZ (both D65), back to the sRGB curve; clipped.
inline std::array<double, 3> AdobeToSrgb(int r, int g, int b) {
    const double lin[3] = {std::pow(r / 255.0, kAdobeGamma), std::pow(g / 255.0, kAdobeGamma),
                           std::pow(b / 255.0, kAdobeGamma)};
    const double toXyz[3][3] = {{0.5767309, 0.1855540, 0.1881852},
                                {0.2973769, 0.6273491, 0.0752741},
                                {0.0270343, 0.0706872, 0.9911085}};
    const double toSrgb[3][3] = {{3.2404542, -1.5371385, -0.4985314},
                                 {-0.9692660, 1.8760108, 0.0415560},
                                 {0.0556434, -0.2040259, 1.0572252}};
    double xyz[3] = {}, out[3] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) xyz[i] += toXyz[i][j] * lin[j];
    std::array<double, 3> result{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) out[i] += toSrgb[i][j] * xyz[j];
        const double v = std::clamp(out[i], 0.0, 1.0);
        result[i] = 255 * (v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055);
    }
    return result;
}

// ---- Exif, written as a camera writes it -------------------------------------

// One IFD entry: a tag with a SHORT, a LONG offset or an ASCII text.
struct ExifEntry {
    std::uint16_t tag;
    std::uint16_t type;  // 2 ASCII, 3 SHORT, 4 LONG, 5 RATIONAL
    std::uint32_t count;
    Bytes data;  // the value's bytes in the block's byte order
};

class ExifWriter {
  public:
    explicit ExifWriter(bool bigEndian) : big_(bigEndian) {}
    Bytes u16(std::uint32_t v) const {
        return big_ ? Bytes{Byte(v >> 8), Byte(v)} : Bytes{Byte(v), Byte(v >> 8)};
    }
    Bytes u32(std::uint32_t v) const {
        return big_ ? Bytes{Byte(v >> 24), Byte(v >> 16), Byte(v >> 8), Byte(v)}
                    : Bytes{Byte(v), Byte(v >> 8), Byte(v >> 16), Byte(v >> 24)};
    }
    ExifEntry Short(std::uint16_t tag, std::uint16_t v) const { return {tag, 3, 1, u16(v)}; }
    ExifEntry Text(std::uint16_t tag, const std::string& s) const {
        Bytes b(s.begin(), s.end());
        b.push_back(0);
        return {tag, 2, static_cast<std::uint32_t>(b.size()), b};
    }
    ExifEntry Rational3(std::uint16_t tag, std::uint32_t a, std::uint32_t b,
                        std::uint32_t c) const {
        Bytes d;
        for (std::uint32_t v : {a, 1u, b, 1u, c, 100u}) {
            const Bytes x = u32(v);
            d.insert(d.end(), x.begin(), x.end());
        }
        return {tag, 5, 3, d};
    }

    // The APP1 segment: "Exif\0\0", the TIFF header, IFD0 and its sub-IFDs
    // (Exif at 0x8769, GPS at 0x8825), each value longer than four bytes
    // after its IFD.
    Bytes Segment(const std::vector<ExifEntry>& ifd0, const std::vector<ExifEntry>& exif,
                  const std::vector<ExifEntry>& gps) const {
        Bytes tiff = big_ ? Bytes{'M', 'M'} : Bytes{'I', 'I'};
        append(tiff, u16(42));
        append(tiff, u32(8));
        std::vector<ExifEntry> first = ifd0;
        if (!exif.empty()) first.push_back({0x8769, 4, 1, u32(0)});
        if (!gps.empty()) first.push_back({0x8825, 4, 1, u32(0)});
        const std::size_t firstAt = tiff.size();
        writeIfd(tiff, first);
        for (const auto& [tag, entries] :
             {std::pair{std::uint16_t{0x8769}, exif}, std::pair{std::uint16_t{0x8825}, gps}}) {
            if (entries.empty()) continue;
            const std::uint32_t at = static_cast<std::uint32_t>(tiff.size());
            patchPointer(tiff, firstAt, tag, at);
            writeIfd(tiff, entries);
        }
        Bytes segment = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
        append(segment, tiff);
        const std::size_t length = segment.size() - 2;
        segment[2] = Byte(length >> 8);
        segment[3] = Byte(length);
        return segment;
    }

  private:
    static std::uint8_t Byte(std::uint32_t v) { return static_cast<std::uint8_t>(v & 0xFF); }
    static void append(Bytes& to, const Bytes& b) { to.insert(to.end(), b.begin(), b.end()); }
    void writeIfd(Bytes& tiff, const std::vector<ExifEntry>& entries) const {
        const std::size_t start = tiff.size();
        std::size_t data = start + 2 + entries.size() * 12 + 4;
        Bytes tail;
        append(tiff, u16(static_cast<std::uint32_t>(entries.size())));
        for (const ExifEntry& e : entries) {
            append(tiff, u16(e.tag));
            append(tiff, u16(e.type));
            append(tiff, u32(e.count));
            if (e.data.size() <= 4) {
                Bytes v = e.data;
                v.resize(4, 0);
                append(tiff, v);
            } else {
                append(tiff, u32(static_cast<std::uint32_t>(data + tail.size())));
                append(tail, e.data);
                if (tail.size() % 2) tail.push_back(0);
            }
        }
        append(tiff, u32(0));
        append(tiff, tail);
    }
    void patchPointer(Bytes& tiff, std::size_t ifd, std::uint16_t tag, std::uint32_t at) const {
        const std::size_t count =
            big_ ? (tiff[ifd] << 8) | tiff[ifd + 1] : tiff[ifd] | (tiff[ifd + 1] << 8);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t e = ifd + 2 + i * 12;
            const Bytes t = u16(tag);
            if (tiff[e] == t[0] && tiff[e + 1] == t[1]) {
                const Bytes v = u32(at);
                std::copy(v.begin(), v.end(), tiff.begin() + static_cast<std::ptrdiff_t>(e + 8));
            }
        }
    }
    bool big_;
};

// APP2 "ICC_PROFILE" segments holding `icc` in `pieces` pieces; `skip` (1 to
// pieces) leaves that piece out, as a damaged file would.
inline Bytes IccSegments(const Bytes& icc, int pieces, int skip = 0) {
    Bytes out;
    const std::size_t each = (icc.size() + pieces - 1) / pieces;
    for (int i = 0; i < pieces; ++i) {
        const std::size_t from = i * each, n = std::min(each, icc.size() - from);
        if (i + 1 == skip) continue;
        const std::size_t length = n + 16;
        for (std::uint8_t b :
             {std::uint8_t{0xFF}, std::uint8_t{0xE2}, static_cast<std::uint8_t>(length >> 8),
              static_cast<std::uint8_t>(length & 0xFF)})
            out.push_back(b);
        for (char c : std::string("ICC_PROFILE")) out.push_back(static_cast<std::uint8_t>(c));
        out.push_back(0);
        out.push_back(static_cast<std::uint8_t>(i + 1));
        out.push_back(static_cast<std::uint8_t>(pieces));
        for (std::size_t k = 0; k < n; ++k) out.push_back(icc[from + k]);
    }
    return out;
}

// An XMP packet, as editors and some cameras write it.
inline Bytes XmpSegment(const std::string& packet) {
    const std::string tag = "http://ns.adobe.com/xap/1.0/";
    Bytes s(4, 0);
    s[0] = 0xFF;
    s[1] = 0xE1;
    for (char c : tag) s.push_back(static_cast<std::uint8_t>(c));
    s.push_back(0);
    for (char c : packet) s.push_back(static_cast<std::uint8_t>(c));
    const std::size_t length = s.size() - 2;
    s[2] = static_cast<std::uint8_t>(length >> 8);
    s[3] = static_cast<std::uint8_t>(length);
    return s;
}

// The picture encoded at quality 100, with `segments` put right after the
// start marker, before the encoder's own JFIF header, as cameras order them.
inline Bytes CameraJpeg(const PixelArray& picture, const Bytes& segments) {
    std::vector<std::uint8_t> jpeg;
    EncodeJpeg(picture, 100, 1, jpeg);
    jpeg.insert(jpeg.begin() + 2, segments.begin(), segments.end());
    return jpeg;
}

inline void WriteBytes(const std::filesystem::path& p, const Bytes& b) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

}  // namespace korva::imaging::test
