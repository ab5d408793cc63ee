#pragma once

// The camera component over libgphoto2: real bodies on USB or PTP/IP.
//
// One worker thread owns libgphoto2's Camera and GPContext; every operation
// is queued to it and waited for with a bound (connecting, by the body's
// silence rather than a total: a slow body answers on and on). A body that
// does not answer within the bound is given up: the caller gets NotAnswering
// at once, the PTP/IP connection is cut so libgphoto2 comes back, and the
// camera is closed.
// Between operations the worker polls for the body's events: a new file is
// announced with OnRemoteEvent (8 2 0 2 for EOS bodies, 2 1 1 0 otherwise),
// one at a time, the next once the last is saved; aperture, time and ISO
// turned on the body come as OnValueNotice. SaveImage reports its percent
// from a counting download (OnProgressA for EOS, OnProgressB otherwise), and
// 100 only once the file is stored through a temporary file. Live view
// writes the body's preview frames into the folder and announces each with
// OnViewImage.
//
// Settings are addressed by libgphoto2 widget name and value text; the
// program's indexes are translated through the body's live choice lists each
// time (gphoto_values.h). What libgphoto2 cannot do for a body says
// Unsupported: picture-style contrast, sharpness, saturation and colour tone;
// focus lock and zoom on EOS bodies. The focus motor is stepped through the
// EOS "manualfocusdrive" action where the body offers it; other bodies say
// Unsupported.
//
// Which body: the one at `port` ("ptpip:HOST:PORT:PORT", "usb:BBB,DDD"), or
// the first libgphoto2 finds. Its family is decided after it is opened: EOS
// when libgphoto2 offers the EOS settings, PowerShot (the program's other
// family) for every other body. libgphoto2 keeps its own settings in
// $HOME/.gphoto/settings.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "camera/camera.h"

namespace korva::camera {

class DeviceWorker;

struct GphotoOptions {
    std::string port;   // libgphoto2 port path; empty: the first camera found
    std::string model;  // libgphoto2 model; empty: as detected ("PTP/IP Camera" for PTP/IP)
    // Bounds, in seconds.
    double callSeconds = 10;  // an ordinary operation
    // Connecting to the body: it may go this long without answering (a slow
    // body takes long in all, but answers on and on), ...
    double openSeconds = 20;
    double openCeilingSeconds = 300;  // ... and this long in all
    double captureSeconds = 30;       // from the release to the picture, plus the exposure time
    double transferSeconds = 60;      // SaveImage
    std::int32_t pollMs = 150;        // event polling between operations
    std::int32_t busyRetries = 5;     // a "busy" answer is retried this often, ...
    std::int32_t busyFirstMs = 100;   // ... first after this long, then twice as long each time
    std::int32_t holdMs = 5000;       // an unsaved picture holds back the next this long
};

class GphotoCamera final : public Camera {
    Q_OBJECT
  public:
    explicit GphotoCamera(GphotoOptions options = {}, QObject* parent = nullptr);
    ~GphotoCamera() override;

    CamResult<> InitCamera() override;
    CamResult<std::int32_t> PowerShotCount() override;
    CamResult<std::int32_t> EosCount() override;
    CamResult<> SelectCamera(Family family, std::int32_t index) override;
    CamResult<> EndSession1() override;
    CamResult<> EndSession2() override;
    CamResult<> EndSession3() override;
    CamResult<> SetOwnerName(const std::string& name) override;
    CamResult<std::string> GetModelName() override;
    CamResult<std::string> GetOwnerName() override;
    CamResult<std::string> GetSerialNumber() override;
    CamResult<> SetStorage(std::int32_t destination, std::int32_t medium, bool keep,
                           const std::string& folder) override;
    CamResult<std::int32_t> GetShotsLeft() override;
    CamResult<PictureSize> GetPictureSize() override;
    CamResult<> ReleaseShutter() override;
    CamResult<> SaveImage(const std::string& path, std::int32_t what) override;
    CamResult<> ReadSettings() override;
    CamResult<std::int32_t> GetSettingIndex(std::int32_t id) override;
    CamResult<std::int32_t> GetStyleValue(std::int32_t item) override;
    CamResult<std::int32_t> GetWbShift(std::int32_t axis) override;
    CamResult<> SetSettingIndex(std::int32_t id, std::int32_t index) override;
    CamResult<> SetExposure(std::int32_t mode, std::int32_t apertureIndex,
                            std::int32_t timeIndex) override;
    CamResult<> SetQuality(std::int32_t imageType, std::int32_t compression, std::int32_t jpegSize,
                           std::int32_t rawSize) override;
    CamResult<> SetPictureStyle(bool set, std::int32_t style, std::int32_t& contrast,
                                std::int32_t& sharpness, std::int32_t& saturation,
                                bool useSaturation, std::int32_t& colourTone, bool useColourTone,
                                std::int32_t filterEffect, bool useFilter,
                                std::int32_t toningEffect, bool useToning) override;
    CamResult<> SetWbShift(bool set, std::int32_t amberBlue, std::int32_t greenMagenta) override;
    CamResult<> LoadParameters(const std::string& path) override;
    CamResult<> SaveParameters(const std::string& path) override;
    CamResult<> SetZoom(std::int32_t position) override;
    CamResult<> ConfirmZoom(bool confirm) override;
    CamResult<> SetAfLock(bool locked) override;
    CamResult<> DriveFocus(FocusDirection direction, FocusStepSize size) override;
    CamResult<> StartLiveView(std::int32_t output, bool onBody, const std::string& folder) override;
    CamResult<> StopLiveView() override;
    CamResult<bool> HasPictureStyle() override;
    CamResult<bool> HasLiveView() override;
    CamResult<bool> HasAfLock() override;
    CamResult<bool> HasFocusDrive() override;
    CamResult<CamOffers> OfferedSettings() override;
    CamResult<float> GetComponentVersion() override;
    void SetEOSViewfinderRefreshInterval(std::int32_t milliseconds) override;

    // Files libgphoto2 keeps in its file cache for the folders the body's
    // pictures came from this session: the pictures not yet stored or passed
    // over, and those the card keeps. For tests and the memory benchmark; it
    // may ask the body for a folder's list.
    CamResult<std::int32_t> FilesListedByLibrary();

  private:
    struct Core;  // what the worker thread owns
    struct Snapshot;

    // `ceiling` above 0: `seconds` bounds the body's silence, not the call.
    template <class T, class F>
    CamResult<T> call(const char* operation, double seconds, F&& work, double ceiling = 0);
    CamResult<> ensureSnapshot();

    GphotoOptions options_;
    std::shared_ptr<Core> core_;
    std::unique_ptr<DeviceWorker> worker_;
    std::shared_ptr<const Snapshot> snapshot_;  // as ReadSettings last took it
};

}  // namespace korva::camera
