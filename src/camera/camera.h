#pragma once

// The camera component: every operation the program asks of a camera, under
// its own name and with typed arguments and results, and the six notifications
// a camera sends back. Backends (the simulated studio camera, libgphoto2)
// implement it; the program holds the one instance through the App and the
// Sequence Setup window hosts it as Form1::CamRemoteActiveXX2.
//
// Every operation answers within a bounded time. One that fails says why in a
// CamError; one the backend or the attached body cannot perform at all says
// CamErrc::Unsupported rather than pretending to have done it.
//
// Besides the six notifications, a backend whose body can go away says so:
// OnCameraLost when the body stopped answering or its connection broke, and
// OnLiveViewStopped when live view ended on its own.
//
// Notifications always reach their receivers on this object's thread through
// its event loop: a backend raises them with the raise* calls below, which
// queue them, so a receiver never runs inside the operation that caused it
// (ReleaseShutter returns before the picture is announced; SaveImage returns
// with the file written and its progress notifications still to come).

#include <QObject>
#include <cstdint>
#include <string>
#include <variant>

#include "camera/body_settings.h"
#include "camera/setting_ids.h"

namespace korva::camera {

enum class CamErrc {
    Unsupported,   // this backend or body cannot do it at all
    NoSession,     // no InitCamera, no body selected, or no such body
    NotAnswering,  // the body did not answer in time
    Busy,          // the body is still working on an earlier request
    CardFull,      // the memory card has no room for a picture
    NoPicture,     // SaveImage with no picture announced
    FileError,     // a file could not be written or read
    BadArgument,   // a value the body does not accept
};

struct CamError {
    CamErrc code;
    std::string message;  // in words an operator can read
};

// The value of an operation, or why there is none. CamResult<> is the result
// of an operation that returns nothing. A result is never dropped unread:
// where a failure changes nothing for the caller, it is discarded with (void)
// and a word on why.
template <class T = std::monostate>
class [[nodiscard]] CamResult {
  public:
    CamResult(T value) : v_(std::move(value)) {}
    CamResult(CamError error) : v_(std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    // Throws std::bad_variant_access when the operation failed.
    const T& value() const { return std::get<0>(v_); }
    T value_or(T fallback) const { return ok() ? value() : std::move(fallback); }
    // Only when the operation failed.
    const CamError& error() const { return std::get<1>(v_); }
    bool unsupported() const { return !ok() && error().code == CamErrc::Unsupported; }

  private:
    std::variant<T, CamError> v_;
};

// Which exposure, picture-style and white-balance settings the selected body
// lets the program read and set. A window disables what is not offered
// instead of sending what can only be refused.
struct CamOffers {
    bool aperture = false;
    bool shutterTime = false;
    bool iso = false;
    bool pictureStyle = false;  // choosing the style itself
    bool styleValues = false;   // a style's contrast, sharpness, saturation and colour tone
    bool wbShift = false;       // both axes of the white-balance shift
};

// A step of the focus motor, as live view drives it: towards the near or the
// far end, by the lens's small, medium or large step.
enum class FocusDirection { Near, Far };
enum class FocusStepSize { Small = 1, Medium = 2, Large = 3 };

inline CamResult<> CamOk() {
    return CamResult<>(std::monostate{});
}
inline CamError CamFail(CamErrc code, std::string message) {
    return {code, std::move(message)};
}

class Camera : public QObject {
    Q_OBJECT
  public:
    explicit Camera(QObject* parent = nullptr) : QObject(parent) {}
    ~Camera() override = default;

    // Session. InitCamera opens the component; the counts say which bodies are
    // attached; SelectCamera picks the body every later operation talks to;
    // EndSession1, EndSession2, EndSession3 (in that order) let it go.
    virtual CamResult<> InitCamera() = 0;
    virtual CamResult<std::int32_t> PowerShotCount() = 0;
    virtual CamResult<std::int32_t> EosCount() = 0;
    virtual CamResult<> SelectCamera(Family family, std::int32_t index) = 0;
    virtual CamResult<> EndSession1() = 0;
    virtual CamResult<> EndSession2() = 0;
    virtual CamResult<> EndSession3() = 0;

    // Identity.
    virtual CamResult<> SetOwnerName(const std::string& name) = 0;
    virtual CamResult<std::string> GetModelName() = 0;
    virtual CamResult<std::string> GetOwnerName() = 0;
    virtual CamResult<std::string> GetSerialNumber() = 0;

    // Where pictures are kept: destination 0 the computer, 1 the camera;
    // medium 1 the camera's memory, 2 its memory card; `keep` holds the choice
    // for the rest of the session; `folder` is a folder on the card ("" for
    // the body's own).
    virtual CamResult<> SetStorage(std::int32_t destination, std::int32_t medium, bool keep,
                                   const std::string& folder) = 0;
    // Pictures that still fit on the memory card.
    virtual CamResult<std::int32_t> GetShotsLeft() = 0;
    // The size in pixels of the JPEG pictures the selected body makes at its
    // present settings; Unsupported when the body does not say.
    virtual CamResult<PictureSize> GetPictureSize() = 0;

    // One exposure (three when the body brackets); each finished picture is
    // announced later with OnRemoteEvent.
    virtual CamResult<> ReleaseShutter() = 0;
    // Writes the picture announced last to `path` (a file path of this
    // system). `what` 1 is the picture itself, the only kind there is. Returns
    // once the file is complete; progress follows as OnProgressA or OnProgressB.
    virtual CamResult<> SaveImage(const std::string& path, std::int32_t what) = 0;

    // Settings. ReadSettings takes the values that GetSettingIndex,
    // GetStyleValue and GetWbShift then report (see setting_ids.h).
    virtual CamResult<> ReadSettings() = 0;
    virtual CamResult<std::int32_t> GetSettingIndex(std::int32_t id) = 0;
    virtual CamResult<std::int32_t> GetStyleValue(std::int32_t item) = 0;
    virtual CamResult<std::int32_t> GetWbShift(std::int32_t axis) = 0;
    virtual CamResult<> SetSettingIndex(std::int32_t id, std::int32_t index) = 0;
    // Mode 2: aperture and time given as indexes of their lists.
    virtual CamResult<> SetExposure(std::int32_t mode, std::int32_t apertureIndex,
                                    std::int32_t timeIndex) = 0;
    // Image type (1 JPEG, 2 RAW + JPEG), compression (5 fine, 3 normal), JPEG
    // size (0 large, 1 and 2 medium, 3 small), RAW size.
    virtual CamResult<> SetQuality(std::int32_t imageType, std::int32_t compression,
                                   std::int32_t jpegSize, std::int32_t rawSize) = 0;
    // With `set` false the body's current values are read back into the
    // by-reference arguments; with `set` true the style is applied and the
    // arguments receive the values the body took (held to their ranges).
    // Saturation and colour tone apply only when their switches are on; the
    // last four arguments are the monochrome filter and toning effects.
    virtual CamResult<> SetPictureStyle(bool set, std::int32_t style, std::int32_t& contrast,
                                        std::int32_t& sharpness, std::int32_t& saturation,
                                        bool useSaturation, std::int32_t& colourTone,
                                        bool useColourTone, std::int32_t filterEffect,
                                        bool useFilter, std::int32_t toningEffect,
                                        bool useToning) = 0;
    virtual CamResult<> SetWbShift(bool set, std::int32_t amberBlue, std::int32_t greenMagenta) = 0;
    // Camera parameter files (".cam"); paths are file paths of this system.
    virtual CamResult<> LoadParameters(const std::string& path) = 0;
    virtual CamResult<> SaveParameters(const std::string& path) = 0;

    // Lens and focus.
    virtual CamResult<> SetZoom(std::int32_t position) = 0;
    virtual CamResult<> ConfirmZoom(bool confirm) = 0;
    virtual CamResult<> SetAfLock(bool locked) = 0;
    // One step of the focus motor. Unsupported, saying so, for a body that
    // cannot drive its focus from the computer.
    virtual CamResult<> DriveFocus(FocusDirection direction, FocusStepSize size) = 0;

    // Live view: viewfinder pictures written into `folder`, each announced
    // with OnViewImage. `output` 0 sends them to the computer only; `onBody`
    // also shows them on the body's screen.
    virtual CamResult<> StartLiveView(std::int32_t output, bool onBody,
                                      const std::string& folder) = 0;
    virtual CamResult<> StopLiveView() = 0;

    // What the selected body can do.
    virtual CamResult<bool> HasPictureStyle() = 0;
    virtual CamResult<bool> HasLiveView() = 0;
    virtual CamResult<bool> HasAfLock() = 0;
    virtual CamResult<bool> HasFocusDrive() = 0;
    // The settings of the selected body the program can reach.
    virtual CamResult<CamOffers> OfferedSettings() = 0;

    virtual CamResult<float> GetComponentVersion() = 0;

    // Design property: milliseconds between two live-view pictures.
    virtual void SetEOSViewfinderRefreshInterval(std::int32_t milliseconds) = 0;

  signals:
    // A flag the body reports (its focus lock, for the simulated camera).
    void OnFlagNotice(bool flag);
    // A live-view picture is ready in this file.
    void OnViewImage(const std::string& path);
    // A value changed on the body: `first` says which, `second` is the value.
    void OnValueNotice(std::int32_t first, std::int32_t second);
    // Something happened on the body. A picture ready for SaveImage is
    // announced as 8 2 0 2 (EOS) or 2 1 1 0 (PowerShot); other numbers are
    // other happenings.
    void OnRemoteEvent(std::int32_t EventNum, std::int32_t EventValid, std::int32_t NumOfEvents,
                       std::int32_t TypeOfPicture);
    // Transfer progress of SaveImage in percent: OnProgressA for EOS bodies,
    // OnProgressB for PowerShot bodies. 100 means the transfer is complete.
    void OnProgressA(std::int32_t percent);
    void OnProgressB(std::int32_t percent);
    // The body went away. Its session is over; InitCamera opens it again.
    // `reported`: the failed operation that found it already says so in its
    // error; otherwise `message` is the only word of it.
    void OnCameraLost(const std::string& message, bool reported);
    // Live view stopped because no picture could be had; the body is still there.
    void OnLiveViewStopped(const std::string& message);

  protected:
    // The only way a backend raises a notification. Safe to call from any
    // thread; the notification is emitted later on this object's thread.
    void raiseFlagNotice(bool flag);
    void raiseViewImage(const std::string& path);
    void raiseValueNotice(std::int32_t first, std::int32_t second);
    void raiseRemoteEvent(std::int32_t eventNum, std::int32_t eventValid, std::int32_t numOfEvents,
                          std::int32_t typeOfPicture);
    void raiseProgressA(std::int32_t percent);
    void raiseProgressB(std::int32_t percent);
    void raiseCameraLost(const std::string& message, bool reported);
    void raiseLiveViewStopped(const std::string& message);
};

}  // namespace korva::camera
