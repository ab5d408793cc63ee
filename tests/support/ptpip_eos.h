#pragma once

// The properties of the emulated EOS body as the EOS protocol carries them:
// values with their kinds, the lists of values the body allows, the records
// of the GetEvent blob that report them (C189 value, C18A list) and the
// SetDevicePropValueEx data that change them.

#include <cstdint>
#include <string>
#include <vector>

#include "support/ptpip_wire.h"

namespace korva::ptpip {

// EOS property codes the emulated body has.
namespace eos {
inline constexpr std::uint16_t kAperture = 0xD101;
inline constexpr std::uint16_t kShutterSpeed = 0xD102;
inline constexpr std::uint16_t kIso = 0xD103;
inline constexpr std::uint16_t kAutoExposureMode = 0xD105;
inline constexpr std::uint16_t kDriveMode = 0xD106;
inline constexpr std::uint16_t kWhiteBalance = 0xD109;
inline constexpr std::uint16_t kWbAdjustA = 0xD10B;
inline constexpr std::uint16_t kWbAdjustB = 0xD10C;
inline constexpr std::uint16_t kPictureStyle = 0xD110;
inline constexpr std::uint16_t kOwner = 0xD115;
inline constexpr std::uint16_t kModelId = 0xD116;
inline constexpr std::uint16_t kAvailableShots = 0xD11B;
inline constexpr std::uint16_t kCaptureDestination = 0xD11C;
inline constexpr std::uint16_t kImageFormat = 0xD120;
inline constexpr std::uint16_t kSerialNumber = 0xD1AF;
inline constexpr std::uint16_t kEvfOutputDevice = 0xD1B0;
inline constexpr std::uint16_t kEvfMode = 0xD1B1;
inline constexpr std::uint16_t kAeb = 0xD1D9;

inline constexpr std::uint32_t kDestinationCard = 1;
inline constexpr std::uint32_t kDestinationComputer = 4;  // "HD": the picture waits in RAM
inline constexpr std::uint32_t kEvfToComputer = 2;        // output-device bit: live view to the PC

// Condensed image formats: size nibble, compression nibble (8 = RAW), per file.
inline constexpr std::uint32_t kLargeFineJpeg = 0x0300;
inline constexpr std::uint32_t kRawPlusLargeFineJpeg = 0x0C03;

// Event record types of the GetEvent blob.
inline constexpr std::uint32_t kObjectAddedEx = 0xC181;
inline constexpr std::uint32_t kRequestObjectTransfer = 0xC186;
inline constexpr std::uint32_t kPropValueChanged = 0xC189;
inline constexpr std::uint32_t kAvailListChanged = 0xC18A;
}  // namespace eos

enum class PropKind { U8, U16, U32, I32, Str, ImageFormat };

struct EosProp {
    std::uint16_t code;
    PropKind kind;
    std::uint32_t value = 0;             // numbers, image formats (condensed)
    std::string text;                    // strings
    std::vector<std::uint32_t> choices;  // empty: the body sends no list
};

class EosProps {
  public:
    EosProps(const std::string& owner, const std::string& serial, std::uint32_t shots);

    EosProp* find(std::uint16_t code);
    const EosProp* find(std::uint16_t code) const;
    std::uint32_t value(std::uint16_t code) const;

    // Every property's value record, then the list records, as a body sends
    // them after SetEventMode: a list must follow its property's value.
    void appendDump(Writer& w) const;
    // The value record of one property.
    void appendValue(Writer& w, const EosProp& p) const;

    // SetDevicePropValueEx data: u32 size, u32 code, value. Sets `changed` to
    // the code and returns a PTP response code.
    std::uint16_t set(const Bytes& data, std::uint16_t& changed);

  private:
    void appendList(Writer& w, const EosProp& p) const;
    std::vector<EosProp> props_;
};

// The packed form of a condensed image format, and back.
void PackImageFormat(Writer& w, std::uint32_t condensed);
std::uint32_t UnpackImageFormat(Reader& r);
// Whether a condensed image format makes a RAW file, a JPEG file.
bool FormatHasRaw(std::uint32_t condensed);
bool FormatHasJpeg(std::uint32_t condensed);

}  // namespace korva::ptpip
