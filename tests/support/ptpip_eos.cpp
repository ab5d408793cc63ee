/*
 * Holds the property table of the emulated EOS body and converts it to and from the protocol's
 * bytes. The constructor fills props_ once; after that only values and texts change, through set()
 * or a pointer from find(). appendDump() writes the whole table as event records, whose leading
 * size is written as 0 and patched once the record is complete. set() goes the other way: it
 * decodes a request, checks it against the property's choices and stores it, but writes no record
 * itself. Image formats stay condensed in the table and are packed or unpacked only at the wire.
 */
#include "support/ptpip_eos.h"

namespace korva::ptpip {

namespace {

// PTP response codes used here.
constexpr std::uint16_t kOk = 0x2001;
constexpr std::uint16_t kPropNotSupported = 0x200A;
constexpr std::uint16_t kInvalidValue = 0x201C;

// Both ends are included. Negative numbers are kept as their 32-bit two's complement, so -9
// becomes 0xFFFFFFF7, the same pattern that u32() sends and set() compares.
std::vector<std::uint32_t> range(std::int32_t from, std::int32_t to) {
    std::vector<std::uint32_t> v;
    for (std::int32_t i = from; i <= to; ++i) v.push_back(static_cast<std::uint32_t>(i));
    return v;
}

}  // namespace

EosProps::EosProps(const std::string& owner, const std::string& serial, std::uint32_t shots) {
    using namespace eos;
    // A lens from f/4 to f/22 in third stops; the body's codes are eighths of a stop.
    props_.push_back({kAperture,
                      PropKind::U16,
                      0x38,  // f/8
                      {},
                      {0x28, 0x2B, 0x2D, 0x30, 0x33, 0x35, 0x38, 0x3B, 0x3D, 0x40, 0x43, 0x45, 0x48,
                       0x4B, 0x4D, 0x50}});
    std::vector<std::uint32_t> times = {0x0C};  // bulb, then 30 s to 1/4000 s in thirds
    // Each full stop is 8 codes, with the thirds at +3 and +5: 0x10, 0x13, 0x15, then 0x18. The
    // inner check stops the last stop at 0x98 itself, leaving out 0x9B and 0x9D.
    for (std::uint32_t c = 0x10; c <= 0x98; c += 8)
        for (std::uint32_t step : {0u, 3u, 5u})
            if (c + step <= 0x98) times.push_back(c + step);
    props_.push_back({kShutterSpeed, PropKind::U16, 0x68, {}, times});  // 1/60 s
    std::vector<std::uint32_t> isos = {0x00};                           // auto, then 100..3200
    for (std::uint32_t c = 0x48; c <= 0x70; c += 8)
        for (std::uint32_t step : {0u, 3u, 5u})
            if (c + step <= 0x70) isos.push_back(c + step);
    props_.push_back({kIso, PropKind::U16, 0x48, {}, isos});
    props_.push_back({kAutoExposureMode, PropKind::U16, 3, {}, {}});  // the dial stands at M
    props_.push_back({kDriveMode, PropKind::U16, 0x00, {}, {0x00, 0x01, 0x10}});
    props_.push_back({kWhiteBalance, PropKind::U8, 0, {}, {0, 1, 8, 2, 3, 4, 5}});
    props_.push_back({kWbAdjustA, PropKind::I32, 0, {}, range(-9, 9)});
    props_.push_back({kWbAdjustB, PropKind::I32, 0, {}, range(-9, 9)});
    props_.push_back({kPictureStyle,
                      PropKind::U8,
                      0x81,
                      {},
                      {0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x21, 0x22, 0x23}});
    props_.push_back({kOwner, PropKind::Str, 0, owner, {}});
    props_.push_back({kModelId, PropKind::U32, 0x80000218, {}, {}});
    props_.push_back({kAvailableShots, PropKind::U32, shots, {}, {}});
    props_.push_back({kCaptureDestination,
                      PropKind::U32,
                      kDestinationCard,
                      {},
                      {kDestinationCard, kDestinationComputer}});
    props_.push_back({kImageFormat,
                      PropKind::ImageFormat,
                      kLargeFineJpeg,
                      {},
                      {0x0300, 0x0200, 0x1300, 0x1200, 0x2300, 0x2200, 0x0C00, 0x0C03}});
    props_.push_back({kSerialNumber, PropKind::Str, 0, serial, {}});
    props_.push_back({kEvfOutputDevice, PropKind::U16, 1, {}, {}});  // the body's own screen
    props_.push_back({kEvfMode, PropKind::U16, 1, {}, {0, 1}});
    props_.push_back({kAeb, PropKind::U16, 0, {}, {0x00, 0x03, 0x05, 0x08}});
}

// The pointer leads into props_, so a caller can change the property in place. It stays valid
// because nothing is added to the vector after construction.
EosProp* EosProps::find(std::uint16_t code) {
    for (EosProp& p : props_)
        if (p.code == code) return &p;
    return nullptr;
}

const EosProp* EosProps::find(std::uint16_t code) const {
    return const_cast<EosProps*>(this)->find(code);
}

// 0 is also the result for an unknown code and for a string property, whose number is never set.
// Use find() where the difference matters.
std::uint32_t EosProps::value(std::uint16_t code) const {
    const EosProp* p = find(code);
    return p ? p->value : 0;
}

void EosProps::appendValue(Writer& w, const EosProp& p) const {
    const std::size_t start = w.size();
    w.u32(0).u32(eos::kPropValueChanged).u32(p.code);
    switch (p.kind) {
        case PropKind::Str:
            w.cstr(p.text);
            break;
        case PropKind::ImageFormat:
            PackImageFormat(w, p.value);
            break;
        default:
            // U8 and U16 properties take four bytes here too, so every numeric record is 16 bytes
            // long.
            w.u32(p.value);
            break;
    }
    // The size counts its own four bytes. It can only be filled in now, as strings and image
    // formats vary in length.
    w.put32(start, static_cast<std::uint32_t>(w.size() - start));
}

void EosProps::appendList(Writer& w, const EosProp& p) const {
    const std::size_t start = w.size();
    w.u32(0).u32(eos::kAvailListChanged).u32(p.code).u32(3);
    w.u32(static_cast<std::uint32_t>(p.choices.size()));
    for (std::uint32_t c : p.choices) {
        // A packed format takes 20 bytes for one file and 36 for two, so entries of this list can
        // differ in length although the count above is in entries.
        if (p.kind == PropKind::ImageFormat)
            PackImageFormat(w, c);
        else
            w.u32(c);
    }
    w.put32(start, static_cast<std::uint32_t>(w.size() - start));
}

void EosProps::appendDump(Writer& w) const {
    for (const EosProp& p : props_) appendValue(w, p);
    for (const EosProp& p : props_)
        if (!p.choices.empty()) appendList(w, p);
}

std::uint16_t EosProps::set(const Bytes& data, std::uint16_t& changed) {
    Reader r(data);
    const std::uint32_t size = r.u32();
    const std::uint16_t code = static_cast<std::uint16_t>(r.u32());
    EosProp* p = find(code);
    // Data too short for the size and code ends here as well, with the same response as an unknown
    // code.
    if (!r.ok() || size > data.size() || !p) return kPropNotSupported;
    std::uint32_t v = 0;
    std::string text;
    switch (p->kind) {
        case PropKind::Str:
            text = r.cstr();
            break;
        case PropKind::ImageFormat:
            v = UnpackImageFormat(r);
            break;
        default:
            v = r.u32();
            break;
    }
    // Catches a number or image format cut short. A string never fails here, since cstr() accepts
    // the end of the data in place of the NUL.
    if (!r.ok()) return kInvalidValue;
    if (p->kind == PropKind::Str) {
        if (text.size() > 31) return kInvalidValue;
        p->text = text;
    } else {
        // A property without choices takes any number; otherwise the value must equal a listed one
        // in all 32 bits.
        bool allowed = p->choices.empty();
        for (std::uint32_t c : p->choices) allowed = allowed || c == v;
        if (!allowed) return kInvalidValue;
        p->value = v;
    }
    changed = code;
    return kOk;
}

// The high byte describes the first file and the low byte the second. 0x0C03 gives two entries:
// 0x0C has bit 8 set, so type 6 with compression 4, and 0x03 gives type 1 with compression 3.
// Sizes from 0xD up are sent one higher, which UnpackImageFormat() takes back.
void PackImageFormat(Writer& w, std::uint32_t condensed) {
    const auto entry = [&](std::uint32_t size, std::uint32_t compression) {
        w.u32(0x10).u32((compression & 8) ? 6 : 1).u32(size >= 0xD ? size + 1 : size);
        w.u32(compression & ~8u);
    };
    // A low byte of 0 means there is no second file, so 0x0300 packs as one entry.
    const bool two = (condensed & 0xFF) != 0;
    w.u32(two ? 2 : 1);
    entry((condensed >> 12) & 0xF, (condensed >> 8) & 0xF);
    if (two) entry((condensed >> 4) & 0xF, condensed & 0xF);
}

std::uint32_t UnpackImageFormat(Reader& r) {
    const std::uint32_t n = r.u32();
    // 0 is not among the image format choices of the table, so set() refuses such a count as an
    // invalid value.
    if (n != 1 && n != 2) return 0;
    std::uint32_t condensed = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        r.u32();  // entry size
        const std::uint32_t type = r.u32();
        std::uint32_t size = r.u32();
        std::uint32_t compression = r.u32();
        if (size >= 0xE) --size;
        if (type == 6) compression |= 8;
        const std::uint32_t entry = ((size & 0xF) << 4) | (compression & 0xF);
        // The first entry goes to the high byte, the second to the low byte; with one entry the
        // low byte stays 0.
        condensed |= entry << (i == 0 ? 8 : 0);
    }
    return condensed;
}

bool FormatHasRaw(std::uint32_t condensed) {
    return ((condensed >> 8) & 8) != 0 || ((condensed & 0xFF) != 0 && (condensed & 8) != 0);
}

bool FormatHasJpeg(std::uint32_t condensed) {
    // The test for a nonzero low byte matters here: without it RAW alone, 0x0C00, would count its
    // absent second file as a JPEG.
    return ((condensed >> 8) & 8) == 0 || ((condensed & 0xFF) != 0 && (condensed & 8) == 0);
}

}  // namespace korva::ptpip
