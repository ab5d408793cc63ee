/*
 * Simulates studio cameras of two families: a release renders the stage at its current angle and
 * hands the picture over as a tethered body would. InitCamera and then SelectCamera must succeed
 * before operations that need a body. A release passes through expose, which queues pictures in
 * waiting_; exposureEnded and announceNext move them one at a time into announced_, and SaveImage
 * renders and writes the announced one, which lets the next follow. Setters change a body's
 * `settings` at once, while several getters answer from `read`, a copy refreshed by SelectCamera
 * and ReadSettings. Timers and queued calls carry the sequence, so it needs a running event loop.
 */
#include "camera/simulated_camera.h"

#include <ctime>

#include <QBuffer>
#include <QImage>
#include <QMetaObject>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "camera/cam_file.h"
#include "camera/live_frames.h"
#include "camera/raw_standin.h"
#include "camera/studio_stamp.h"
#include "core/atomic_file.h"
#include "imaging/jpeg_codec.h"
#include "imaging/labels/label_card.h"

namespace korva::camera {

namespace {

// The highest position, not a count: SetZoom takes 0 to 28, which are 29 positions.
constexpr std::int32_t kZoomPositions = 28;
constexpr std::size_t kOwnerNameLength = 31;
constexpr std::int32_t kLiveViewQuality = 75;

// The argText overloads must stay above record: for plain integers and bools the template finds
// only overloads declared before it. A new argument type in a recorded operation needs its own
// overload here.
std::string argText(std::int32_t v) {
    return std::to_string(v);
}
// A bare string literal would land here, not in the std::string overload, because pointer to bool
// is a built-in conversion and wins. Wrap literals in std::string before passing them to record,
// as DriveFocus does.
std::string argText(bool v) {
    return v ? "true" : "false";
}
std::string argText(Family f) {
    return std::to_string(static_cast<std::int32_t>(f));
}
std::string argText(const std::string& s) {
    return "\"" + s + "\"";
}

CamError badArgument(const std::string& what) {
    return CamFail(CamErrc::BadArgument, what);
}
CamError unsupported(const std::string& what) {
    return CamFail(CamErrc::Unsupported, what);
}

// Any value but Eos reads as PowerShot, so SelectCamera refuses unknown families before it asks
// for a name.
const char* familyName(Family f) {
    return f == Family::Eos ? "EOS" : "PowerShot";
}

}  // namespace

// Writes the silhouette of a picture as an 8-bit grey PNG in the truth folder, named after the
// picture's stem: "shots/a_0001.jpg" gives "a_0001.png". Pictures with the same stem share that
// file, and the later one replaces it.
bool SimulatedCamera::writeTruth(const Picture& p, const std::string& picturePath,
                                 const std::vector<std::uint8_t>& truth, std::string& error) const {
    // The same choice of size as in makePicture, which filled `truth`; the two must change
    // together or the length check below refuses the silhouette.
    const PictureSize size =
        p.raw ? options_.pictureSize : SizeForQuality(p.quality, options_.pictureSize);
    if (truth.size() != static_cast<std::size_t>(size.width) * size.height) {
        error = "the silhouette does not match the picture";
        return false;
    }
    // The image borrows the bytes of `truth`, so `truth` must outlive it. The explicit line length
    // of `width` bytes is needed because QImage otherwise expects lines padded to a multiple of
    // four: 1001 pixels would be read as 1004 bytes.
    const QImage grey(truth.data(), size.width, size.height, size.width, QImage::Format_Grayscale8);
    const std::filesystem::path to = std::filesystem::path(options_.truthFolder) /
                                     (std::filesystem::path(picturePath).stem().string() + ".png");
    // A failure here is not reported at this point; without a folder the write at the end fails
    // and gives the reason.
    std::error_code ec;
    std::filesystem::create_directories(options_.truthFolder, ec);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!grey.save(&buffer, "PNG")) {
            error = "cannot encode " + to.string();
            return false;
        }
    }
    return core::WriteFileAtomically(to.string(), std::string(png.constData(), png.size()), &error);
}

// The bodies are built from options_, not from the parameter, which has been moved from by then.
// options_ must therefore be declared before eos_ and powerShot_ in the class.
SimulatedCamera::SimulatedCamera(SimulatedCameraOptions options, QObject* parent)
    : Camera(parent),
      options_(std::move(options)),
      eos_{Family::Eos, options_.eosCount, options_.eos, {}, {}},
      powerShot_{Family::PowerShot, options_.powerShotCount, options_.powerShot, {}, {}},
      liveTimer_(this) {
    // At least one step, so that a successful save reports progress at least once and ends at 100.
    options_.progressSteps = std::max(1, options_.progressSteps);
    liveTimer_.setInterval(50);
    connect(&liveTimer_, &QTimer::timeout, this, [this] { liveViewFrame(); });
}

SimulatedCamera::~SimulatedCamera() = default;

// Appends the call to calls_ as text, for example SetZoom(5), or just InitCamera when there are no
// arguments. Operations record before they check anything, so refused calls are in the list too.
template <class... A>
void SimulatedCamera::record(const char* operation, const A&... args) {
    std::string text = operation;
    if constexpr (sizeof...(A) > 0) {
        bool first = true;
        // The comma fold runs from left to right, so `first` is true for the first argument only
        // and the others get ", " in front.
        text += "(";
        ((text += (first ? "" : ", ") + argText(args), first = false), ...);
        text += ")";
    }
    calls_.push_back(text);
}

// Returns the error that stops an operation, or nothing when it may go on; `if (auto e =
// check(...))` is therefore the failure branch. Silence is tested first and hides the other
// reasons. Need::Body includes what Need::Session asks, and once it passes selected_ may be
// dereferenced.
std::optional<CamError> SimulatedCamera::check(Need need) const {
    if (!answering_) return CamFail(CamErrc::NotAnswering, "The camera did not answer");
    if (need != Need::Answer && !open_)
        return CamFail(CamErrc::NoSession, "The camera component has not been started");
    if (need == Need::Body && !selected_)
        return CamFail(CamErrc::NoSession, "No camera has been selected");
    return std::nullopt;
}

// ---- Session

CamResult<> SimulatedCamera::InitCamera() {
    record("InitCamera");
    if (auto e = check(Need::Answer)) return *e;
    open_ = true;
    return CamOk();
}

CamResult<std::int32_t> SimulatedCamera::PowerShotCount() {
    record("PowerShotCount");
    if (auto e = check(Need::Session)) return *e;
    return powerShot_.count;
}

CamResult<std::int32_t> SimulatedCamera::EosCount() {
    record("EosCount");
    if (auto e = check(Need::Session)) return *e;
    return eos_.count;
}

// Takes an index from 0 but names the camera from 1 in the error: index 1 with one EOS body
// attached gives "No EOS camera number 2 is attached".
CamResult<> SimulatedCamera::SelectCamera(Family family, std::int32_t index) {
    record("SelectCamera", family, index);
    if (auto e = check(Need::Session)) return *e;
    // An enum class can hold a number outside its enumerators after a cast, so the family is
    // tested and not assumed.
    if (family != Family::Eos && family != Family::PowerShot)
        return badArgument("Camera family " + argText(family) + " is not known");
    Body& b = family == Family::Eos ? eos_ : powerShot_;
    if (index < 0 || index >= b.count)
        return CamFail(CamErrc::NoSession, std::string("No ") + familyName(family) +
                                               " camera number " + std::to_string(index + 1) +
                                               " is attached");
    // Pictures of another body must not be saved as this one's. Selecting the same body again
    // keeps what is waiting and what is announced.
    if (selected_ != &b) {
        waiting_.clear();
        announced_.reset();
    }
    selected_ = &b;
    // The getters that answer from `read` start with the body's present settings, without a
    // ReadSettings first.
    b.read = b.settings;
    return CamOk();
}

// The session ends in three parts: this one stops live view and drops the pictures, EndSession2
// lets go of the body and EndSession3 closes the component. They ask only that the camera answers,
// so repeating one does no harm and returns success.
CamResult<> SimulatedCamera::EndSession1() {
    record("EndSession1");
    if (auto e = check(Need::Answer)) return *e;
    liveTimer_.stop();
    waiting_.clear();
    announced_.reset();
    return CamOk();
}

CamResult<> SimulatedCamera::EndSession2() {
    record("EndSession2");
    if (auto e = check(Need::Answer)) return *e;
    // From here on operations that need a body fail with NoSession until SelectCamera is called
    // again. The body object itself keeps its settings and shot count.
    selected_ = nullptr;
    return CamOk();
}

CamResult<> SimulatedCamera::EndSession3() {
    record("EndSession3");
    if (auto e = check(Need::Answer)) return *e;
    open_ = false;
    return CamOk();
}

// ---- Identity and storage

CamResult<> SimulatedCamera::SetOwnerName(const std::string& name) {
    record("SetOwnerName", name);
    if (auto e = check(Need::Body)) return *e;
    if (name.size() > kOwnerNameLength)
        return badArgument("An owner name may have at most " + std::to_string(kOwnerNameLength) +
                           " characters");
    selected_->make.owner = name;
    return CamOk();
}

CamResult<std::string> SimulatedCamera::GetModelName() {
    record("GetModelName");
    if (auto e = check(Need::Body)) return *e;
    return selected_->make.model;
}

CamResult<std::string> SimulatedCamera::GetOwnerName() {
    record("GetOwnerName");
    if (auto e = check(Need::Body)) return *e;
    return selected_->make.owner;
}

CamResult<std::string> SimulatedCamera::GetSerialNumber() {
    record("GetSerialNumber");
    if (auto e = check(Need::Body)) return *e;
    return selected_->make.serial;
}

// Of the four accepted pairs only destination 0 with medium 1 leaves the card out. With the card
// in use expose counts shotsLeft down and refuses at zero. `keep` and `folder` are recorded and
// otherwise unused, as SaveImage gets its own path.
CamResult<> SimulatedCamera::SetStorage(std::int32_t destination, std::int32_t medium, bool keep,
                                        const std::string& folder) {
    record("SetStorage", destination, medium, keep, folder);
    if (auto e = check(Need::Body)) return *e;
    if ((destination != 0 && destination != 1) || (medium != 1 && medium != 2))
        return badArgument("Storage " + std::to_string(destination) + ", " +
                           std::to_string(medium) + " is not known");
    // This body keeps every choice for the session, asked to or not.
    selected_->onCard = destination == 1 || medium == 2;
    return CamOk();
}

CamResult<std::int32_t> SimulatedCamera::GetShotsLeft() {
    record("GetShotsLeft");
    if (auto e = check(Need::Body)) return *e;
    return selected_->make.shotsLeft;
}

// Works from `settings`, not from `read`, so the size follows SetQuality at once.
CamResult<PictureSize> SimulatedCamera::GetPictureSize() {
    record("GetPictureSize");
    if (auto e = check(Need::Body)) return *e;
    return SizeForQuality(selected_->settings.at(kImageQuality), options_.pictureSize);
}

// Empties the allowance of both bodies. It shows only on a body that stores on its card, as expose
// looks at shotsLeft only then.
void SimulatedCamera::FillCard() {
    eos_.make.shotsLeft = 0;
    powerShot_.make.shotsLeft = 0;
}

// ---- Shooting and transfer

double SimulatedCamera::stageAngle() const {
    const double a = stage_ ? std::fmod(stage_(), 360.0) : 0.0;
    return a < 0 ? a + 360.0 : a;
}

// Turns a body's settings into what the renderer needs. It takes `settings`, so a change shows in
// the next exposure whether or not ReadSettings was called. Focus is left out: only live view
// shows it, through blur.
SceneLook SimulatedCamera::lookOf(const Body& b, double bracketEv) const {
    SceneLook look;
    look.exposureEv = ExposureOffsetEv(b.settings) + bracketEv;
    // Position 0 gives 1.0, position 14 gives 1.75 and position 28 gives 2.5; a body without zoom
    // stays at 1.0.
    look.zoom = b.make.zoom ? 1.0 + 1.5 * b.zoom / kZoomPositions : 1.0;
    look.contrast = b.settings.contrast;
    look.saturation = b.settings.saturation;
    look.monochrome = b.settings.style == kMonochromeStyle;
    look.wbAmberBlue = b.settings.wbAmberBlue;
    look.wbGreenMagenta = b.settings.wbGreenMagenta;
    return look;
}

CamResult<> SimulatedCamera::ReleaseShutter() {
    record("ReleaseShutter");
    if (auto e = check(Need::Body)) return *e;
    // busy_ holds exposure numbers, and shots + 1 is the number the next exposure would get.
    // Erasing the entry makes the refusal happen once: with 3 in busy_ and two shots taken, the
    // first release is refused and the repeated one makes shot 3.
    if (busy_.erase(selected_->shots + 1) > 0)
        return CamFail(CamErrc::Busy, "The camera is still busy with the last release");
    return expose(stageAngle());
}

// The caller gives the angle at the press, since the stage may have turned by the time the queued
// call runs. The press is not recorded in calls_ and does not consult busy_, and its outcome is
// dropped.
void SimulatedCamera::ReleaseFromWire(double angleDeg) {
    const auto pressed = std::chrono::steady_clock::now();
    QMetaObject::invokeMethod(
        this,
        [this, angleDeg, pressed] {
            // A release the body cannot take (no session, busy, card full) is
            // lost, as with a real body. The press reaches the body through its
            // queue, behind whatever the program asked meanwhile: a release the
            // body took after the press was made came first, and the press
            // found it busy with that exposure, however soon that ended.
            if (pressed < lastRelease_) return;
            if (!check(Need::Body)) (void)expose(angleDeg);
        },
        Qt::QueuedConnection);
}

// Takes one release: works out the exposures, queues their pictures and starts the exposure timer.
// Callers must have passed check(Need::Body), as selected_ is dereferenced unchecked. Both
// refusals come before any state changes, so a refused release uses up no bracket step and no shot
// number.
CamResult<> SimulatedCamera::expose(double angleDeg) {
    Body& b = *selected_;
    // Only queued pictures block a release. One already announced has left the queue, so the next
    // release may come while it is still being saved.
    if (!waiting_.empty())
        return CamFail(CamErrc::Busy, "The camera is still busy with the last release");
    if (b.onCard && b.make.shotsLeft <= 0)
        return CamFail(CamErrc::CardFull, "The memory card is full");
    // Bracketing takes the metered exposure, then one stop under and one over:
    // all three at one release in continuous drive, otherwise the next one of
    // the three at each release.
    std::vector<double> offsets{0};
    // In single drive four releases give 0, -1, +1 and 0 again, with bracketNext carrying the
    // place between them. Continuous drive makes the full set and puts the place back to the
    // metered exposure.
    if (b.settings.at(kBracketing) == 1) {
        static constexpr double kBracket[] = {0, -1, 1};
        if (b.settings.at(kDriveMode) == 1) {
            offsets.assign(std::begin(kBracket), std::end(kBracket));
            b.bracketNext = 0;
        } else {
            offsets = {kBracket[b.bracketNext]};
            b.bracketNext = (b.bracketNext + 1) % 3;
        }
    }
    // The label card is taken away once the table has turned between two
    // exposures (on a circle: 359.99 and 0 are neighbours).
    if (lastExposureAngle_) {
        // The shorter way round the circle: from 350 to 5 degrees the difference is 345, and 360 -
        // 345 = 15 is what counts. Once set, labelCardTaken_ is not cleared here, so turning back
        // does not bring the card back.
        const double turned = std::fmod(std::abs(angleDeg - *lastExposureAngle_), 360.0);
        if (std::min(turned, 360.0 - turned) > 0.01) labelCardTaken_ = true;
    }
    lastExposureAngle_ = angleDeg;
    const bool labelCard = !options_.labelText.empty() && !labelCardTaken_;
    const std::int32_t quality = b.settings.at(kImageQuality);
    for (const double offset : offsets) {
        if (b.onCard) {
            // The card can fill up within a bracket. With two shots left, a bracket of three
            // queues two exposures and the release still succeeds, because the test at the top
            // ensured at least one.
            if (b.make.shotsLeft <= 0) break;
            --b.make.shotsLeft;
        }
        SceneLook look = lookOf(b, offset);
        // The number is compared before ++b.shots below hands it out, so shots + 1 is this
        // exposure's own number. The jump and the three stops of darkening add up when both name
        // the same shot.
        if (b.shots + 1 == jumpShot_) look.exposureEv += jumpEv_;
        if (dark_.count(b.shots + 1) > 0) look.exposureEv -= 3;
        const Picture jpeg{b.family, angleDeg,  look,         quality,
                           false,    ++b.shots, b.make.model, labelCard};
        // Both files of a pair come from one exposure: they share shot number, angle and look, and
        // cost the card a single shot.
        if (quality == kRawPlusJpeg) {
            Picture raw = jpeg;
            raw.raw = true;
            waiting_.push_back(options_.jpegFirstInPairs ? jpeg : raw);
            waiting_.push_back(options_.jpegFirstInPairs ? raw : jpeg);
        } else {
            waiting_.push_back(jpeg);
        }
    }
    // The pictures are already in waiting_, so this flag is what keeps announceNext from
    // announcing them before the exposure time is over.
    exposing_ = true;
    lastRelease_ = std::chrono::steady_clock::now();
    // With `this` as context Qt drops the call if the camera is destroyed first.
    QTimer::singleShot(options_.exposureMs, this, [this] { exposureEnded(); });
    return CamOk();
}

// Runs when the exposure time is up. The flag has to be cleared before announceNext, which would
// otherwise return without announcing anything.
void SimulatedCamera::exposureEnded() {
    exposing_ = false;
    if (!answering_) {
        // A body that stopped answering loses what it was taking.
        waiting_.clear();
        return;
    }
    // The body first reports that the exposure is over; that notice is not a picture.
    raiseRemoteEvent(1, 1, 0, 0);
    announceNext();
}

// Moves the next waiting picture into announced_ and tells the program. It is called after an
// exposure, after a save and when the hold time runs out, so it may find nothing to do. A previous
// picture still unsaved is replaced and can no longer be fetched.
void SimulatedCamera::announceNext() {
    // The save of the last release's picture can come after the next release:
    // that release's pictures wait for its exposure to end.
    if (!answering_ || waiting_.empty() || exposing_) return;
    announced_ = waiting_.front();
    waiting_.pop_front();
    announcedSaved_ = false;
    // Numbers this announcement so that the timer below can tell whether its picture is still the
    // current one.
    const std::uint64_t number = ++announcement_;
    // A RAW and JPEG pair is announced as two pictures but is one exposure, so the callback runs
    // for the first of them only.
    if (announced_->shot != lastAnnouncedShot_) {
        lastAnnouncedShot_ = announced_->shot;
        if (exposureAnnounced_) exposureAnnounced_(announced_->shot);
    }
    if (announced_->family == Family::Eos)
        raiseRemoteEvent(8, 2, 0, 2);
    else
        raiseRemoteEvent(2, 1, 1, 0);
    // Announced, then gone: the picture cannot be fetched.
    if (announced_->shot == lastAnsweredShot_) answering_ = false;
    // The next picture waits for this one to be saved, but not for ever.
    QTimer::singleShot(options_.transferHoldMs, this, [this, number] {
        if (number == announcement_ && !announcedSaved_) announceNext();
    });
}

// Wraps makePicture to add its cost to work_, failed attempts included. The CPU clock counts the
// calling thread alone, so work moved to other threads would show in the wall time but not in the
// CPU time.
bool SimulatedCamera::render(const Picture& p, std::string& bytes, std::string& error,
                             std::vector<std::uint8_t>* truth) const {
    const auto now = [](clockid_t clock) {
        timespec t{};
        clock_gettime(clock, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
    };
    const double wall = now(CLOCK_MONOTONIC), cpu = now(CLOCK_THREAD_CPUTIME_ID);
    const bool made = makePicture(p, bytes, error, truth);
    work_.wall += now(CLOCK_MONOTONIC) - wall;
    work_.cpu += now(CLOCK_THREAD_CPUTIME_ID) - cpu;
    return made;
}

// Renders the stage, draws the label card if it still lies there, and encodes the result into
// `bytes`. `truth` may be null when no silhouette is wanted. False leaves a reason in `error`.
bool SimulatedCamera::makePicture(const Picture& p, std::string& bytes, std::string& error,
                                  std::vector<std::uint8_t>* truth) const {
    const PictureSize size =
        p.raw ? options_.pictureSize : SizeForQuality(p.quality, options_.pictureSize);
    // Kept from picture to picture: fresh memory for a full-size picture costs
    // about as much to touch as the rendering, and is not the body's to spend.
    thread_local imaging::PixelArray picture;
    if (!RenderStudio(picture, size.width, size.height, p.angleDeg, p.look, options_.set, truth)) {
        error = "The camera cannot make a picture of " + std::to_string(size.width) + " x " +
                std::to_string(size.height) + " pixels";
        return false;
    }
    if (p.labelCard && !imaging::labels::DrawLabelCard(picture, options_.labelText, &error))
        return false;
    // The stamp carries angle, exposure, shot number and model inside the file, so a stored
    // picture can be matched to the release that made it.
    const std::string stamp = FormatStudioStamp({p.angleDeg, p.look.exposureEv, p.shot, p.model});
    if (p.raw) {
        bytes = MakeRawStandIn(picture, stamp);
        return true;
    }
    // Kept too: the files vary in size from shot to shot, and buffers made
    // anew for each grew the process's heap mid-run as the allocator's mapping
    // threshold followed the largest file given back.
    thread_local std::vector<std::uint8_t> jpeg;
    const imaging::JpegResult r =
        imaging::EncodeJpeg(picture, JpegQualityFor(p.quality), 1, jpeg, stamp);
    if (!r) {
        error = "The camera could not encode its picture: " + r.message;
        return false;
    }
    // The codec's buffer has room for the largest file of this size; so does
    // the file's, so it is not moved again for a larger one.
    if (bytes.capacity() < jpeg.size()) bytes.reserve(jpeg.capacity());
    bytes.assign(jpeg.begin(), jpeg.end());
    return true;
}

// Saves the announced picture to `path`. The picture stays in announced_ after a save or a
// failure, so the same one can be saved again until the next announcement replaces it.
CamResult<> SimulatedCamera::SaveImage(const std::string& path, std::int32_t what) {
    record("SaveImage", path, what);
    if (auto e = check(Need::Body)) return *e;
    if (what != 1) return badArgument("Picture kind " + std::to_string(what) + " is not known");
    if (!announced_) return CamFail(CamErrc::NoPicture, "No picture is waiting to be saved");
    // A copy, so the whole save works on one picture whatever becomes of announced_ meanwhile.
    const Picture p = *announced_;
    const auto progress = [&](std::int32_t percent) {
        if (p.family == Family::Eos)
            raiseProgressA(percent);
        else
            raiseProgressB(percent);
    };
    const std::int32_t steps = options_.progressSteps;
    // A failing transfer stops half way: with 10 steps it reports 10 to 50 and then the error, and
    // nothing is rendered or written. announcedSaved_ stays false, so the program can try again
    // until the hold timer moves on.
    if (failWrites_ > 0) {
        --failWrites_;
        for (std::int32_t k = 1; k <= steps / 2; ++k) progress(100 * k / steps);
        return CamFail(CamErrc::FileError, "The transfer of the picture to " + path + " failed");
    }
    // The picture's bytes, kept from picture to picture (see makePicture).
    thread_local std::string bytes;
    std::string error;
    std::vector<std::uint8_t> truth;
    const bool withTruth = !options_.truthFolder.empty();
    if (!render(p, bytes, error, withTruth ? &truth : nullptr))
        return CamFail(CamErrc::FileError, error);
    if (!core::WriteFileAtomically(path, bytes, &error))
        return CamFail(CamErrc::FileError, "The picture was not saved: " + error);
    if (withTruth && !writeTruth(p, path, truth, error))
        return CamFail(CamErrc::FileError, "The picture's silhouette was not saved: " + error);
    // Whole-number division: three steps report 33, 66 and 100. The last value is 100 for any step
    // count.
    for (std::int32_t k = 1; k <= steps; ++k) progress(100 * k / steps);
    // A second save of the same picture must not call announceNext again, or it would skip a
    // picture that nobody has fetched yet.
    if (!announcedSaved_) {
        announcedSaved_ = true;
        // Behind the progress notifications just raised.
        QMetaObject::invokeMethod(
            this, [this] { announceNext(); }, Qt::QueuedConnection);
    }
    return CamOk();
}

// ---- Settings

CamResult<> SimulatedCamera::ReadSettings() {
    record("ReadSettings");
    if (auto e = check(Need::Body)) return *e;
    selected_->read = selected_->settings;
    return CamOk();
}

CamResult<std::int32_t> SimulatedCamera::GetSettingIndex(std::int32_t id) {
    record("GetSettingIndex", id);
    if (auto e = check(Need::Body)) return *e;
    if (!FindSetting(id)) return badArgument("Setting " + std::to_string(id) + " is not known");
    return selected_->read.at(id);
}

CamResult<std::int32_t> SimulatedCamera::GetStyleValue(std::int32_t item) {
    record("GetStyleValue", item);
    if (auto e = check(Need::Body)) return *e;
    if (!selected_->make.pictureStyle) return unsupported("This camera has no picture styles");
    const BodySettings& s = selected_->read;
    switch (item) {
        case kStyleCount:
            // Styles are numbered from 0, so a highest style of 12 means 13 styles.
            return kStyleRange.max + 1;
        case kStyle:
            return s.style;
        case kContrast:
            return s.contrast;
        case kSharpness:
            return s.sharpness;
        case kSaturation:
            return s.saturation;
        case kFilter:
            return s.filter;
        case kColourTone:
            return s.colourTone;
        default:
            return badArgument("Picture style item " + std::to_string(item) + " is not known");
    }
}

CamResult<std::int32_t> SimulatedCamera::GetWbShift(std::int32_t axis) {
    record("GetWbShift", axis);
    if (auto e = check(Need::Body)) return *e;
    // The same flag stands for picture styles and the white-balance shift; a body has both or
    // neither.
    if (!selected_->make.pictureStyle) return unsupported("This camera has no white-balance shift");
    if (axis == kAmberBlue) return selected_->read.wbAmberBlue;
    if (axis == kGreenMagenta) return selected_->read.wbGreenMagenta;
    return badArgument("White-balance axis " + std::to_string(axis) + " is not known");
}

// Writes to `settings` only, so the next exposure uses the value at once while GetSettingIndex
// needs a ReadSettings to show it. An index outside the setting's list is refused, not clamped.
CamResult<> SimulatedCamera::SetSettingIndex(std::int32_t id, std::int32_t index) {
    record("SetSettingIndex", id, index);
    if (auto e = check(Need::Body)) return *e;
    const SettingList* list = FindSetting(id);
    if (!list) return badArgument("Setting " + std::to_string(id) + " is not known");
    if (index < 0 || index >= list->count)
        return badArgument("Setting " + std::to_string(id) + " has no entry " +
                           std::to_string(index));
    selected_->settings.index[id] = index;
    if (id == kBracketing) selected_->bracketNext = 0;  // a new sequence starts metered
    return CamOk();
}

// Sets aperture and time together. Mode 2 is the one accepted value, and the shooting-mode setting
// itself is left as it is.
CamResult<> SimulatedCamera::SetExposure(std::int32_t mode, std::int32_t apertureIndex,
                                         std::int32_t timeIndex) {
    record("SetExposure", mode, apertureIndex, timeIndex);
    if (auto e = check(Need::Body)) return *e;
    if (mode != 2) return badArgument("Exposure mode " + std::to_string(mode) + " is not known");
    // Dereferences FindSetting without a test, so it may be used only with ids that have a list.
    const auto inList = [](std::int32_t id, std::int32_t i) {
        return i >= 0 && i < FindSetting(id)->count;
    };
    // Both indexes are checked before either is stored, so a refused call does not leave half an
    // exposure set.
    if (!inList(kAperture, apertureIndex) || !inList(kShutterTime, timeIndex))
        return badArgument("Aperture " + std::to_string(apertureIndex) + " or time " +
                           std::to_string(timeIndex) + " is not in its list");
    selected_->settings.index[kAperture] = apertureIndex;
    selected_->settings.index[kShutterTime] = timeIndex;
    return CamOk();
}

// Translates the four numbers into one index of the image-quality setting. A combination without
// an index changes nothing.
CamResult<> SimulatedCamera::SetQuality(std::int32_t imageType, std::int32_t compression,
                                        std::int32_t jpegSize, std::int32_t rawSize) {
    record("SetQuality", imageType, compression, jpegSize, rawSize);
    if (auto e = check(Need::Body)) return *e;
    const std::optional<std::int32_t> q = QualityFor(imageType, compression, jpegSize, rawSize);
    if (!q) return badArgument("The camera has no such image quality");
    selected_->settings.index[kImageQuality] = *q;
    return CamOk();
}

// Sets or only asks. The four reference parameters come back with the values the body holds, taken
// from `settings` and not from `read`. With `set` false nothing changes and the call is a query;
// filter and toning are not handed back.
CamResult<> SimulatedCamera::SetPictureStyle(bool set, std::int32_t style, std::int32_t& contrast,
                                             std::int32_t& sharpness, std::int32_t& saturation,
                                             bool useSaturation, std::int32_t& colourTone,
                                             bool useColourTone, std::int32_t filterEffect,
                                             bool useFilter, std::int32_t toningEffect,
                                             bool useToning) {
    record("SetPictureStyle", set, style, contrast, sharpness, saturation, useSaturation,
           colourTone, useColourTone, filterEffect, useFilter, toningEffect, useToning);
    if (auto e = check(Need::Body)) return *e;
    if (!selected_->make.pictureStyle) return unsupported("This camera has no picture styles");
    BodySettings& s = selected_->settings;
    if (set) {
        if (style < kStyleRange.min || style > kStyleRange.max)
            return badArgument("Picture style " + std::to_string(style) + " is not known");
        // The style number is refused when out of range, but the other values are pulled to the
        // nearest end: with a range of -4 to 4, a contrast of 9 is stored as 4, and the caller
        // sees 4 on return.
        const auto held = [](std::int32_t v, const StyleRange& r) {
            return std::clamp(v, r.min, r.max);
        };
        s.style = style;
        s.contrast = held(contrast, kContrastRange);
        s.sharpness = held(sharpness, kSharpnessRange);
        // With its use flag false a value is not stored. For saturation and colour tone the
        // caller's variable is still overwritten below with the one the body already had.
        if (useSaturation) s.saturation = held(saturation, kSaturationRange);
        if (useColourTone) s.colourTone = held(colourTone, kColourToneRange);
        if (useFilter) s.filter = held(filterEffect, kFilterRange);
        if (useToning) s.toning = held(toningEffect, kToningRange);
    }
    contrast = s.contrast;
    sharpness = s.sharpness;
    saturation = s.saturation;
    colourTone = s.colourTone;
    return CamOk();
}

CamResult<> SimulatedCamera::SetWbShift(bool set, std::int32_t amberBlue,
                                        std::int32_t greenMagenta) {
    record("SetWbShift", set, amberBlue, greenMagenta);
    if (auto e = check(Need::Body)) return *e;
    if (!selected_->make.pictureStyle) return unsupported("This camera has no white-balance shift");
    // Without `set` the call only shows that the body is there and has the shift; it hands no
    // values back, so reading goes through GetWbShift.
    if (!set) return CamOk();
    const StyleRange& r = kWbShiftRange;
    // Unlike the picture-style values a shift out of range is refused, and neither axis changes if
    // one of them is wrong.
    if (amberBlue < r.min || amberBlue > r.max || greenMagenta < r.min || greenMagenta > r.max)
        return badArgument("A white-balance shift runs from -9 to 9");
    selected_->settings.wbAmberBlue = amberBlue;
    selected_->settings.wbGreenMagenta = greenMagenta;
    return CamOk();
}

// The file is parsed into `settings`, so the getters that use `read` show the loaded values only
// after ReadSettings.
CamResult<> SimulatedCamera::LoadParameters(const std::string& path) {
    record("LoadParameters", path);
    if (auto e = check(Need::Body)) return *e;
    std::string text, error;
    if (!core::ReadWholeFile(path, &text, &error))
        return CamFail(CamErrc::FileError, "Camera parameters not loaded: " + error);
    if (!ParseCamFile(text, selected_->settings, &error))
        return badArgument("Camera parameters not loaded from " + path + ": " + error);
    return CamOk();
}

CamResult<> SimulatedCamera::SaveParameters(const std::string& path) {
    record("SaveParameters", path);
    if (auto e = check(Need::Body)) return *e;
    std::string error;
    if (!core::WriteFileAtomically(path, FormatCamFile(selected_->settings, selected_->make.model),
                                   &error))
        return CamFail(CamErrc::FileError, "Camera parameters not saved: " + error);
    return CamOk();
}

// A change made at the body and not by the program: it is not recorded in calls_ and raises a
// value notice. The notice comes after the value is stored, but `read` stays old, so a listener
// must call ReadSettings before asking for it. False means no body or no such entry, and no
// notice.
bool SimulatedCamera::ChangeOnBody(std::int32_t id, std::int32_t index) {
    if (!selected_) return false;
    const SettingList* list = FindSetting(id);
    if (!list || index < 0 || index >= list->count) return false;
    selected_->settings.index[id] = index;
    raiseValueNotice(id, index);
    return true;
}

// ---- Lens and focus

CamResult<> SimulatedCamera::SetZoom(std::int32_t position) {
    record("SetZoom", position);
    if (auto e = check(Need::Body)) return *e;
    if (!selected_->make.zoom) return unsupported("This camera cannot zoom");
    if (position < 0 || position > kZoomPositions)
        return badArgument("Zoom position " + std::to_string(position) + " is outside 0 to " +
                           std::to_string(kZoomPositions));
    selected_->zoom = position;
    return CamOk();
}

// Changes nothing: the position has already taken effect in SetZoom.
CamResult<> SimulatedCamera::ConfirmZoom(bool confirm) {
    record("ConfirmZoom", confirm);
    if (auto e = check(Need::Body)) return *e;
    if (!selected_->make.zoom) return unsupported("This camera cannot zoom");
    return CamOk();
}

CamResult<> SimulatedCamera::SetAfLock(bool locked) {
    record("SetAfLock", locked);
    if (auto e = check(Need::Body)) return *e;
    if (!selected_->make.afLock) return unsupported("This camera cannot lock its focus");
    selected_->afLocked = locked;
    // Raised on every successful call, also when the lock was already in the state asked for.
    raiseFlagNotice(locked);
    return CamOk();
}

CamResult<> SimulatedCamera::DriveFocus(FocusDirection direction, FocusStepSize size) {
    record("DriveFocus", std::string(direction == FocusDirection::Near ? "Near" : "Far"),
           static_cast<int>(size));
    if (auto e = check(Need::Body)) return *e;
    if (!selected_->make.focusDrive) return unsupported("This camera cannot drive its focus");
    static constexpr std::int32_t kSteps[] = {1, 3, 9};
    // The table is indexed by the step size's number less one, so FocusStepSize must run from 1 to
    // 3; a new size needs an entry in kSteps.
    const std::int32_t step = kSteps[static_cast<int>(size) - 1];
    // The lens stops at the ends of its travel.
    selected_->focus =
        std::clamp(selected_->focus + (direction == FocusDirection::Near ? -step : step), -60, 60);
    return CamOk();
}

namespace {

// A box blur of `radius` pixels, across and then down: the stage as a lens
// out of focus shows it, cheap enough for every live-view frame.
void blur(imaging::PixelArray& picture, std::int32_t radius) {
    const std::int32_t w = picture.Width(), h = picture.Height();
    if (radius <= 0 || w == 0 || h == 0) return;
    std::vector<std::uint32_t> sums;
    // sums[i] holds the total of the first i pixels per channel, so a window's total is one
    // subtraction. With radius 1 the values 10, 20, 60 become 30/2 = 15, 90/3 = 30 and 80/2 = 40.
    // A line's sums are complete before any of its pixels is overwritten, which is what allows
    // working in place.
    const auto pass = [&](std::int32_t count, std::int32_t lines, auto at) {
        sums.assign(static_cast<std::size_t>(count + 1) * 3, 0);
        for (std::int32_t line = 0; line < lines; ++line) {
            for (std::int32_t i = 0; i < count; ++i)
                for (int c = 0; c < 3; ++c)
                    sums[static_cast<std::size_t>(i + 1) * 3 + c] =
                        sums[static_cast<std::size_t>(i) * 3 + c] + at(i, line, c);
            for (std::int32_t i = 0; i < count; ++i) {
                const std::int32_t lo = std::max(0, i - radius),
                                   hi = std::min(count, i + radius + 1);
                for (int c = 0; c < 3; ++c)
                    at(i, line, c) =
                        static_cast<std::uint8_t>((sums[static_cast<std::size_t>(hi) * 3 + c] -
                                                   sums[static_cast<std::size_t>(lo) * 3 + c]) /
                                                  static_cast<std::uint32_t>(hi - lo));
            }
        }
    };
    pass(w, h, [&](std::int32_t x, std::int32_t y, int c) -> std::uint8_t& {
        return picture(3 * x + c, y);
    });
    // The second pass runs on the result of the first, with the roles of x and y exchanged:
    // `count` is now the height and each line is a column.
    pass(h, w, [&](std::int32_t y, std::int32_t x, int c) -> std::uint8_t& {
        return picture(3 * x + c, y);
    });
}

}  // namespace

// ---- Live view

CamResult<> SimulatedCamera::StartLiveView(std::int32_t output, bool onBody,
                                           const std::string& folder) {
    record("StartLiveView", output, onBody, folder);
    if (auto e = check(Need::Body)) return *e;
    if (!selected_->make.liveView) return unsupported("This camera has no live view");
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder))
        return CamFail(CamErrc::FileError, "The live-view folder " + folder + " cannot be made");
    liveFolder_ = folder;
    liveTimer_.start();
    return CamOk();
}

CamResult<> SimulatedCamera::StopLiveView() {
    record("StopLiveView");
    if (auto e = check(Need::Answer)) return *e;
    liveTimer_.stop();
    return CamOk();
}

// Neither recorded nor checked, so it works before a session too. The lower bound of 10 ms matters
// because a QTimer with interval 0 fires on every pass of the event loop.
void SimulatedCamera::SetEOSViewfinderRefreshInterval(std::int32_t milliseconds) {
    liveTimer_.setInterval(std::max<std::int32_t>(10, milliseconds));
}

// One tick of live view: render, blur, encode, write, notify. A failure at any step skips this
// frame without an error, and the next tick tries again. While the camera is silent or no body is
// selected the timer may go on running, but its ticks do nothing.
void SimulatedCamera::liveViewFrame() {
    if (!answering_ || !selected_) return;
    imaging::PixelArray picture;
    const double angle = stageAngle();
    if (!RenderStudio(picture, options_.liveViewSize.width, options_.liveViewSize.height, angle,
                      lookOf(*selected_, 0), options_.set))
        return;
    // Focus runs to 60 either way, but the radius stops at 15, so beyond that the picture gets no
    // softer. Near and far look the same.
    blur(picture, std::min<std::int32_t>(std::abs(selected_->focus), 15));
    // Kept from frame to frame, as a picture's (see makePicture).
    thread_local std::vector<std::uint8_t> jpeg;
    const std::string stamp =
        FormatStudioStamp({angle, 0, selected_->shots, selected_->make.model});
    if (!imaging::EncodeJpeg(picture, kLiveViewQuality, 1, jpeg, stamp)) return;
    const LiveViewFrame frame =
        WriteLiveViewFrame(liveFolder_, liveFrames_, jpeg.data(), jpeg.size());
    // The notice goes out only for a frame that was written, so a listener is not sent to a file
    // that failed.
    if (frame.written) raiseViewImage(frame.path.string());
}

// ---- Capabilities and version

CamResult<bool> SimulatedCamera::HasPictureStyle() {
    record("HasPictureStyle");
    if (auto e = check(Need::Body)) return *e;
    return selected_->make.pictureStyle;
}

CamResult<bool> SimulatedCamera::HasLiveView() {
    record("HasLiveView");
    if (auto e = check(Need::Body)) return *e;
    return selected_->make.liveView;
}

CamResult<bool> SimulatedCamera::HasAfLock() {
    record("HasAfLock");
    if (auto e = check(Need::Body)) return *e;
    return selected_->make.afLock;
}

CamResult<bool> SimulatedCamera::HasFocusDrive() {
    record("HasFocusDrive");
    if (auto e = check(Need::Body)) return *e;
    return selected_->make.focusDrive;
}

// The first three are offered by any body; the last three depend on the picture-style flag, which
// the style and white-balance operations test as well.
CamResult<CamOffers> SimulatedCamera::OfferedSettings() {
    record("OfferedSettings");
    if (auto e = check(Need::Body)) return *e;
    const bool style = selected_->make.pictureStyle;
    return CamOffers{true, true, true, style, style, style};
}

// The only recorded operation without a check: it answers before InitCamera and even when the
// camera has gone silent.
CamResult<float> SimulatedCamera::GetComponentVersion() {
    record("GetComponentVersion");
    return options_.componentVersion;
}

}  // namespace korva::camera
