#pragma once

// The simulated studio camera: a camera component whose bodies photograph the
// virtual stage (studio_scene.h) at the table's current angle, write real JPEG
// files stamped with that angle, and behave as bodies do: transfer progress,
// RAW+JPEG pairs, bracketing, settings, parameter files, live view, and faults
// on demand. Everything runs on the thread the object lives on; notifications
// come through its event loop.

#include <QTimer>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "camera/body_settings.h"
#include "camera/camera.h"
#include "camera/studio_scene.h"

namespace korva::camera {

// One kind of body. Every attached body of a family is of this kind.
struct SimBody {
    std::string model;
    std::string owner;
    std::string serial;
    std::int32_t shotsLeft = 250;  // pictures that fit on its memory card
    bool liveView = true;
    bool pictureStyle = true;  // picture styles and the white-balance shift
    bool afLock = false;
    bool zoom = false;
    bool focusDrive = false;  // the focus motor can be stepped from the computer
};

struct SimulatedCameraOptions {
    std::int32_t eosCount = 1;
    std::int32_t powerShotCount = 0;
    SimBody eos{"EOS Studio (simulated)",
                "KORVA Studio",
                "SIM-EOS-000172",
                250,
                true,
                true,
                false,
                false,
                true};
    SimBody powerShot{"PowerShot Studio (simulated)",
                      "KORVA Studio",
                      "SIM-PS-000031",
                      120,
                      true,
                      false,
                      true,
                      true};
    PictureSize pictureSize{1500, 1000};  // large JPEG pictures and RAW stand-ins
    PictureSize liveViewSize{600, 400};
    float componentVersion = 1.3f;
    std::int32_t exposureMs = 250;       // from the release to the picture's announcement
    std::int32_t progressSteps = 4;      // progress notifications per transferred file
    std::int32_t transferHoldMs = 5000;  // an unsaved picture holds back the next this long
    bool jpegFirstInPairs = false;       // RAW+JPEG: announce the JPEG file first
    StudioSet set = StudioSet::Vase;     // what stands on the table
    // When set, each saved picture's true silhouette is written into this
    // folder as NAME.png (NAME: the picture file's name without its ending),
    // 8-bit grey at the picture's size: 255 the product, 0 all else. For the
    // tests of the cut-out; nothing in the program reads it.
    std::string truthFolder;
    // When set, a label card with this text stands in front of the product
    // (imaging/labels/label_card.h) until the table turns between two
    // exposures: the test shots and a run's first frame show it.
    std::string labelText;
};

class SimulatedCamera final : public Camera {
    Q_OBJECT
  public:
    explicit SimulatedCamera(SimulatedCameraOptions options = {}, QObject* parent = nullptr);
    ~SimulatedCamera() override;

    // Where the table angle in degrees comes from; without one the table stands at 0.
    void SetStageSource(std::function<double()> source) { stage_ = std::move(source); }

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

    // Every operation called so far, in order, as `SetStorage(0, 1, true, "")`
    // or, without arguments, `ReleaseShutter`.
    const std::vector<std::string>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }

    // Faults on demand. A body that stops answering fails every operation with
    // NotAnswering and sends nothing more until it answers again.
    void SetAnswering(bool answering) { answering_ = answering; }
    // The body stops answering right after announcing its `shot`-th exposure
    // (counted over its life), as one dropping off the bus before the transfer does.
    void StopAnsweringAfterShot(std::int32_t shot) { lastAnsweredShot_ = shot; }
    // Every body's memory card is full.
    void FillCard();
    // The next `count` SaveImage calls fail halfway: the file is not touched
    // and the progress stops short of 100.
    void FailNextWrites(int count) { failWrites_ = count; }
    // The body's `shot`-th exposure (counted from 1 over its life) comes out
    // `ev` stops off the metered one, as when a flash misses or the light changes.
    void JumpExposure(std::int32_t shot, double ev) {
        jumpShot_ = shot;
        jumpEv_ = ev;
    }
    // The studio light does not fire for the body's `shot`-th exposure: it
    // comes out three stops dark.
    void DarkenExposure(std::int32_t shot) { dark_.insert(shot); }
    // The release that would take the body's `shot`-th exposure is answered
    // "busy" once, and takes nothing; asked again, the body takes it.
    void BusyAtRelease(std::int32_t shot) { busy_.insert(shot); }
    // Told the number of each exposure (counted over the body's life) as its
    // first picture is announced, before the program hears of it.
    void OnExposureAnnounced(std::function<void(std::int32_t shot)> hook) {
        exposureAnnounced_ = std::move(hook);
    }

    // The operator changes a setting on the selected body itself; the body
    // reports it with OnValueNotice(id, index). False for an unknown id or index.
    bool ChangeOnBody(std::int32_t id, std::int32_t index);
    // The controller's wire release fired with the table at `angleDeg`: the
    // selected body takes the exposure(s) as after ReleaseShutter, unless it
    // took a release after the press was made (the press found it busy).
    // Safe to call from any thread.
    void ReleaseFromWire(double angleDeg);

    bool LiveViewRunning() const { return liveTimer_.isActive(); }
    // Where the selected body's focus stands: 0 sharp on the stage, below 0
    // nearer, above 0 farther, in small steps (a medium step is 3, a large 9).
    // Live view shows the stage blurred by the distance.
    std::int32_t FocusPosition() const { return selected_ ? selected_->focus : 0; }
    int RefreshInterval() const { return liveTimer_.interval(); }

    // The time the body has spent making pictures (drawing the stage and
    // encoding it), wall clock and processor, in seconds: a real body does
    // this work itself, so the benchmarks take it out of the program's time.
    struct WorkTime {
        double wall = 0;
        double cpu = 0;
    };
    WorkTime PictureWork() const { return work_; }

  private:
    struct Body {
        Family family;
        std::int32_t count;
        SimBody make;  // owner and shots left change as the body is used
        BodySettings settings;
        BodySettings read;  // as ReadSettings last took them
        std::int32_t zoom = 0;
        bool afLocked = false;
        std::int32_t focus = 0;
        bool onCard = false;
        std::int32_t shots = 0;
        int bracketNext = 0;  // the bracket exposure the next single release takes
    };
    // One exposure waiting to be announced and saved, as it was taken.
    struct Picture {
        Family family;
        double angleDeg;
        SceneLook look;
        std::int32_t quality;
        bool raw;
        std::int32_t shot;
        std::string model;
        bool labelCard = false;
    };
    enum class Need { Answer, Session, Body };

    std::optional<CamError> check(Need need) const;
    CamResult<> expose(double angleDeg);
    void exposureEnded();
    void announceNext();
    bool render(const Picture& p, std::string& bytes, std::string& error,
                std::vector<std::uint8_t>* truth) const;
    bool makePicture(const Picture& p, std::string& bytes, std::string& error,
                     std::vector<std::uint8_t>* truth) const;
    bool writeTruth(const Picture& p, const std::string& picturePath,
                    const std::vector<std::uint8_t>& truth, std::string& error) const;
    mutable WorkTime work_;
    void liveViewFrame();
    SceneLook lookOf(const Body& b, double bracketEv) const;
    double stageAngle() const;
    template <class... A>
    void record(const char* operation, const A&... args);

    SimulatedCameraOptions options_;
    std::function<double()> stage_;
    Body eos_, powerShot_;
    Body* selected_ = nullptr;
    bool open_ = false;
    bool answering_ = true;
    int failWrites_ = 0;
    std::int32_t jumpShot_ = 0;
    std::int32_t lastAnsweredShot_ = 0;
    double jumpEv_ = 0;
    std::set<std::int32_t> dark_, busy_;
    std::function<void(std::int32_t)> exposureAnnounced_;
    std::int32_t lastAnnouncedShot_ = 0;
    // The table's angle at the last exposure, and whether the label card has
    // been taken away since.
    std::optional<double> lastExposureAngle_;
    bool labelCardTaken_ = false;

    std::deque<Picture> waiting_;       // taken, not yet announced
    std::optional<Picture> announced_;  // the picture SaveImage writes
    bool announcedSaved_ = false;
    // A release whose exposure has not ended: its pictures are announced
    // when it ends, not by a save or a hold of the picture before.
    bool exposing_ = false;
    // When the body last took a release; a cable press made before it was
    // overtaken by it.
    std::chrono::steady_clock::time_point lastRelease_{};
    std::uint64_t announcement_ = 0;

    QTimer liveTimer_;
    std::string liveFolder_;
    std::uint64_t liveFrames_ = 0;

    std::vector<std::string> calls_;
};

}  // namespace korva::camera
