#pragma once

// A camera on the loopback network that speaks PTP over TCP/IP, so that the
// real libgphoto2 can drive it: the command and event connections, a session,
// the device information, a memory card with DCIM folders, captures that make
// real JPEG pictures of the studio scene, and their download.
//
// Two flavours. The EOS flavour answers with Canon's vendor extension, so
// libgphoto2 runs its EOS code: remote mode, event polling with GetEvent,
// properties (aperture, shutter time, ISO, picture style, white-balance shift,
// owner, image format, capture destination, available shots), remote release
// announced by ObjectAddedEx or RequestObjectTransfer, and viewfinder frames.
// The generic flavour is a plain PTP camera: InitiateCapture, then ObjectAdded
// and CaptureComplete on the event connection.
//
// Faults can be switched on while it runs: refused connections, answers made
// late, a "busy" body, releases that take no picture, a full card, a generic
// capture that never completes, viewfinder pictures that fail, and a body
// that vanishes and comes back.
//
// One thread serves both connections; the public calls are safe from any thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korva::ptpip {

enum class Flavour { Eos, Generic };

struct EmulatorOptions {
    Flavour flavour = Flavour::Eos;
    std::uint16_t port = 0;  // 0: a free port of the system's choosing
    std::string manufacturer = "Canon Inc.";
    std::string model = "Canon EOS Studio (emulated)";
    std::string owner = "KORVA Studio";
    std::string serial = "EMU-EOS-000172";
    // Pictures that fit on the card (the generic flavour's only memory). A
    // full card refuses releases; a picture deleted gives its room back.
    std::uint32_t shotsLeft = 250;
    std::int32_t pictureWidth = 600;  // large JPEG pictures
    std::int32_t pictureHeight = 400;
    std::int32_t liveViewWidth = 320;
    std::int32_t liveViewHeight = 214;
    std::int32_t exposureMs = 30;  // from the release to the picture's announcement
    // The table angle in degrees each picture shows; without one every
    // picture turns 15 degrees further than the one before.
    std::function<double()> stage;
    // EOS: the body drives its lens (DriveLens), so libgphoto2 offers the
    // manual focus steps; without it they are not offered.
    bool driveLens = true;
    // Each operation received, on stderr.
    bool verbose = false;
};

struct Faults {
    bool refuse = false;              // connections are turned away with InitFail
    std::int32_t busyReleases = 0;    // so many releases are answered "device busy"
    bool noPicture = false;           // a release is taken but no picture is announced
    bool noCaptureComplete = false;   // generic: ObjectAdded comes, CaptureComplete does not
    std::uint16_t slowOperation = 0;  // this operation (0: every one) is answered late ...
    std::int32_t slowMs = 0;          // ... by this much
    bool failPreview = false;         // EOS: viewfinder pictures are answered "general error"
};

class Emulator {
  public:
    explicit Emulator(EmulatorOptions options = {});
    ~Emulator();
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    // Listens on 127.0.0.1. False, with the reason, when the port cannot be had.
    bool Start(std::string* error);
    void Stop();

    std::uint16_t Port() const;
    // The libgphoto2 port path of the emulator, "ptpip:127.0.0.1:PORT:PORT".
    std::string PortPath() const;

    void SetFaults(const Faults& faults);
    Faults CurrentFaults() const;
    // The card fills up: no more pictures fit.
    void FillCard();
    // The body is switched off: both connections drop, new ones are refused.
    void Vanish();
    // The body is switched on again after Vanish: it listens on its port once more.
    // False when the port cannot be had again.
    bool Reappear();
    // The operator turns a dial on an EOS body: the property takes the value
    // and the body reports it. False for a property or value the body lacks.
    bool TurnDial(std::uint16_t code, std::uint32_t value);
    // The value of an EOS property now; strings by their text.
    std::uint32_t Property(std::uint16_t code) const;
    std::string PropertyText(std::uint16_t code) const;

    // What the body saw and did, for tests.
    std::vector<std::uint16_t> Operations() const;
    std::int32_t Releases() const;
    std::int32_t Pictures() const;     // pictures taken
    std::int32_t FilesOnCard() const;  // picture files on the card now
    // The focus steps DriveLens received, in order: -1, -2, -3 towards the
    // near end (small to large), 1, 2, 3 towards the far end.
    std::vector<std::int32_t> FocusSteps() const;
    bool Connected() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace korva::ptpip
