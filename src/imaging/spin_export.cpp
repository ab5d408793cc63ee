#include "imaging/spin_export.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <turbojpeg.h>
#include <unistd.h>
#include <webp/encode.h>
#include <webp/mux.h>
#include <zip.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>  // renameat2
#include <cstring>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/atomic_file.h"
#include "imaging/frame_prep.h"
#include "imaging/image_formats.h"
#include "imaging/jpeg_codec.h"
#include "imaging/profile_check.h"
#include "imaging/resample.h"
#include "imaging/spin_profile.h"
#include "imaging/spin_sets.h"
#include "imaging/spin_viewer.h"
#include "imaging/two_cores.h"
#include "imaging/video/turn_video.h"

namespace korva::imaging {

namespace fs = std::filesystem;

namespace {

// Pads with zeros on the left but does not cut a longer number: 7 with 3 digits gives "007", 1234
// with 3 digits stays "1234".
std::string padded(int value, int digits) {
    std::string s = std::to_string(value);
    if (static_cast<int>(s.size()) < digits) s.insert(0, digits - s.size(), '0');
    return s;
}

// Why `s` cannot name a file of the export, or empty when it can. A name
// starting with a dot ("." or ".{frame}") would make hidden files that file
// managers and shops' uploads pass over.
std::string fileNameProblem(const std::string& s) {
    if (s.empty()) return "is not a file name";
    if (s.front() == '.') return "starts with \".\" and would make hidden files";
    for (const unsigned char c : s)
        if (c < 0x20 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
            c == '<' || c == '>' || c == '|')
            return "is not a file name";
    return {};
}

// One frame made ready by a worker: the encoded file and the small picture
// the WebP is built from.
struct FrameWork {
    std::vector<std::uint8_t> jpeg;
    RgbImage small;
    RgbImage video;                        // the video's frame, when the export makes one
    SpinSetFrames sets;                    // the smaller copies for the web viewer
    std::vector<std::uint8_t> smallAlpha;  // with a transparent background
    // Empty on success. A failure travels back in here because the frame may have been made on the
    // helper thread, and ExportSpin reads it before it uses the other two fields.
    std::string error;
};

struct Geometry {
    int pictureWidth = 0, pictureHeight = 0;
    PixelRect region;
    int outWidth = 0, outHeight = 0;
    int smallWidth = 0, smallHeight = 0;
    int videoWidth = 0, videoHeight = 0;  // 0: no video
    SpinSetPlan sets;
};

// Reads, decodes at the smallest sufficient scale, turns upright, crops,
// resizes and prepares one frame (imaging/frame_prep.h), or has the stage make
// it of the upright picture.
FrameWork makeFrame(int index, const fs::path& source, const Geometry& g, const SpinSettings& s,
                    FramePreparation& prep, bool png, const SpinFrameStage* stage, int stageIndex) {
    const bool first = index == 0;
    FrameWork out;
    std::string error;
    // Published frames are made from the picture itself, never from its
    // kept preview: the preview holds the picture as stored, and a frame is
    // turned upright and converted to sRGB from the picture's own tags.
    thread_local std::vector<std::uint8_t> storage;
    std::span<const std::uint8_t> bytes;
    if (!core::ReadWholeFileInto(source, storage, &bytes, &error)) {
        out.error = "cannot read " + source.string() + ": " + error;
        return out;
    }
    int width = 0, height = 0;
    PictureTags tags;
    if (!prep.Inspect(bytes, width, height, tags, error)) {
        out.error = "cannot read " + source.string() + ": " + error;
        return out;
    }
    if (width != g.pictureWidth || height != g.pictureHeight) {
        out.error = source.string() + " is " + std::to_string(width) + " x " +
                    std::to_string(height) + " pixels" +
                    (tags.orientation != 1 ? std::string(" once upright") : std::string()) +
                    ", the first frame " + std::to_string(g.pictureWidth) + " x " +
                    std::to_string(g.pictureHeight);
        return out;
    }
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    tjscalingfactor best{1, 1};
    for (int i = 0; i < count; ++i) {
        const tjscalingfactor f = factors[i];
        const double k = static_cast<double>(f.num) / f.denom;
        if (k > 1.0 || k >= static_cast<double>(best.num) / best.denom) continue;
        if (g.region.width * k >= g.outWidth && g.region.height * k >= g.outHeight) best = f;
    }
    const double k = static_cast<double>(best.num) / best.denom;
    int storedWidth = 0, storedHeight = 0;
    UprightSize(width, height, tags.orientation, storedWidth, storedHeight);
    const int sw = TJSCALED(storedWidth, best), sh = TJSCALED(storedHeight, best);
    thread_local std::vector<std::uint8_t> decoded;
    decoded.resize(static_cast<std::size_t>(sw) * sh * 3);
    tjhandle tj = ThreadDecompressor();
    // A warning counts as damage, as in the viewers: a file cut short decodes
    // "whole" with grey where its data was missing, and must not be published.
    if (tjDecompress2(tj, bytes.data(), static_cast<unsigned long>(bytes.size()), decoded.data(),
                      sw, sw * 3, sh, TJPF_RGB, 0) != 0) {
        const bool fatal = tjGetErrorCode(tj) == TJERR_FATAL;
        out.error = "cannot decode " + source.string() + ": " +
                    (fatal ? "" : "the picture is damaged or cut short: ") + tjGetErrorStr2(tj);
        return out;
    }
    thread_local RgbImage turned, frame;
    const RgbView upright =
        FramePreparation::Upright({decoded.data(), sw, sh, std::ptrdiff_t{sw} * 3}, tags, turned);
    if (stage) {
        // The stage takes the picture upright, as it reads the plate and
        // measured the turn, in the picture's own colours; its frame is
        // brought to sRGB here, every part of it, and encoded.
        SpinStageFrame made;
        const SpinFrameSize size{g.region, k, g.outWidth, g.outHeight, g.smallWidth, g.smallHeight};
        if (!stage->Frame(stageIndex, upright, size, made, out.error))
            out.error = source.string() + ": " + out.error;
        if (!out.error.empty()) return out;
        const bool transparent = s.background == SpinBackground::Transparent;
        if (!prep.ToSrgbFrom(tags, made.full, error) || !prep.ToSrgbFrom(tags, made.small, error) ||
            (transparent && !prep.ToSrgbFrom(tags, made.colour, error))) {
            out.error = source.string() + ": " + error;
            return out;
        }
        // Tagged sRGB and in the profile's format; on white, a JPEG keeps its
        // colour at full resolution, so the white around the product stays 255.
        if (!(transparent
                  ? FramePreparation::EncodeWithAlpha(made.colour, made.alpha, out.jpeg, error)
                  : FramePreparation::Encode(made.full, png ? FrameFormat::Png : FrameFormat::Jpeg,
                                             s.quality, out.jpeg, error,
                                             s.background == SpinBackground::White))) {
            out.error = source.string() + ": " + error;
            return out;
        }
        out.small = std::move(made.small);
        out.smallAlpha = std::move(made.smallAlpha);
        if (!MakeSpinSetFrames(made.full, g.sets, s.quality, first, out.sets, error)) {
            out.error = source.string() + ": " + error;
            return out;
        }
        if (g.videoWidth > 0)
            ResampleLanczos3(made.full.View(), 0, 0, made.full.width, made.full.height,
                             g.videoWidth, g.videoHeight, out.video);
        return out;
    }
    ResampleLanczos3(upright, g.region.x * k, g.region.y * k, g.region.width * k,
                     g.region.height * k, g.outWidth, g.outHeight, frame);
    if (!prep.ToSrgbFrom(tags, frame, error) ||
        !FramePreparation::Encode(frame, png ? FrameFormat::Png : FrameFormat::Jpeg, s.quality,
                                  out.jpeg, error)) {
        out.error = source.string() + ": " + error;
        return out;
    }
    if (!MakeSpinSetFrames(frame, g.sets, s.quality, first, out.sets, error)) {
        out.error = source.string() + ": " + error;
        return out;
    }
    ResampleLanczos3(frame.View(), 0, 0, frame.width, frame.height, g.smallWidth, g.smallHeight,
                     out.small);
    if (g.videoWidth > 0)
        ResampleLanczos3(frame.View(), 0, 0, frame.width, frame.height, g.videoWidth, g.videoHeight,
                         out.video);
    return out;
}

// Makes frames on a helper thread and on the thread that takes them, in order,
// never more than kAhead ahead of the frame taken last.
class FramePipeline {
  public:
    static constexpr int kAhead = 2;
    FramePipeline(int count, std::function<FrameWork(int)> make)
        : count_(count), make_(std::move(make)) {
        if (UsableCores() >= 2 && count > 1) {
            // Both threads encode frames through Qt's writers.
            ReadyImageFormats();
            try {
                helper_ = std::thread([this] { helperLoop(); });
            } catch (const std::system_error&) {
                // No thread to be had: the taking thread makes every frame.
            }
        }
    }
    ~FramePipeline() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        if (helper_.joinable()) helper_.join();
    }
    FramePipeline(const FramePipeline&) = delete;
    FramePipeline& operator=(const FramePipeline&) = delete;

    // Frame i, taken in order 0, 1, 2, ...; made here when no thread has started
    // it. While the helper is still making frame i, this thread makes a later
    // frame rather than wait, so both cores stay busy.
    FrameWork Take(int i) {
        std::unique_lock lock(mutex_);
        // Moving this forward widens the helper's window, hence the notification before this
        // thread does any work of its own.
        taken_ = i;
        changed_.notify_all();
        for (;;) {
            if (auto found = ready_.find(i); found != ready_.end()) {
                FrameWork f = std::move(found->second);
                ready_.erase(found);
                return f;
            }
            // Frame i is either finished, in the helper's hands or not yet started. In the last
            // case next_ equals i, since taking in order means the earlier frames were started
            // before. In the second case this claims a later frame.
            if (next_ < count_ && next_ <= i + kAhead) {
                const int mine = next_++;
                // Claiming the number under the lock and making the frame outside it keeps a frame
                // from being made twice, yet lets both threads work at once.
                lock.unlock();
                FrameWork f = make_(mine);
                lock.lock();
                // Without a helper this returns on the first pass, so the wait below is not
                // reached. With one, if it holds frame 0, this thread makes frame 1, stores it and
                // looks for frame 0 again.
                if (mine == i) return f;
                ready_.emplace(mine, std::move(f));
                changed_.notify_all();
                continue;
            }
            // Reached when frame i is still with the helper and the window is used up. The loop
            // checks again after waking, so a spurious wake-up does no harm.
            changed_.wait(lock);
        }
    }

  private:
    // Sleeps while the window is full or the frames have run out, and ends only through stop_.
    // After the last frame it therefore stays asleep until the destructor runs.
    void helperLoop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock,
                          [this] { return stop_ || (next_ < count_ && next_ <= taken_ + kAhead); });
            if (stop_) return;
            const int i = next_++;
            lock.unlock();
            FrameWork f = make_(i);
            lock.lock();
            ready_.emplace(i, std::move(f));
            changed_.notify_all();
        }
    }
    const int count_;
    std::function<FrameWork(int)> make_;
    // Guards ready_, next_, taken_ and stop_. make_ is called without it, so what it calls must
    // bear running on two threads at once.
    std::mutex mutex_;
    std::condition_variable changed_;
    // Finished frames not yet taken, by frame number. The helper and the taking thread can finish
    // out of order, and looking up by number restores the order.
    std::map<int, FrameWork> ready_;
    int next_ = 0;   // the next frame no one has started
    int taken_ = 0;  // the frame taken last
    bool stop_ = false;
    std::thread helper_;
};

// O_EXCL turns two outputs with the same name into an error instead of a silent overwrite. The
// data is not flushed here; flushFolder does that for the whole folder.
bool writeFile(const fs::path& path, std::span<const std::uint8_t> bytes, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the data, so the loop goes on from what was accepted. An
        // interrupted call is repeated, and a write of zero bytes is reported as a full disk
        // rather than tried for ever.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = "cannot write " + path.string() + ": " + std::strerror(n < 0 ? errno : ENOSPC);
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // Some file systems report a failed write only on close, so its result counts too.
    if (::close(fd) != 0) {
        error = "cannot write " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool writeText(const fs::path& path, const std::string& text, std::string& error) {
    return writeFile(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
                     error);
}

// Puts everything in the folder, and the folder itself, on the disk, so that it
// is renamed into place only when whole. Done once at the end: the first file's
// flush takes the others' data with it, where a flush after every frame would
// wait for the disk 36 times.
bool flushFolder(const fs::path& folder, std::string& error) {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        const int fd = ::open(e.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0) {
            error = "cannot write " + e.path().string() + ": " + std::strerror(errno);
            if (fd >= 0) ::close(fd);
            return false;
        }
        ::close(fd);
    }
    // File names live in the directory itself, so it needs its own fsync besides those of the
    // files.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = dir >= 0 && ::fsync(dir) == 0;
    if (dir >= 0) ::close(dir);
    // When the listing could not be opened the loop above simply ran zero times, and ec is what
    // tells this apart from an empty folder.
    if (ec || !synced) {
        error =
            "cannot write " + folder.string() + ": " + (ec ? ec.message() : std::strerror(errno));
        return false;
    }
    return true;
}

// The animated WebP, built frame by frame as the frames come.
class WebpBuilder {
  public:
    // Fixes the canvas size, so the frames given to Add must have exactly this size. A failed
    // encoder creation shows up in the first Add, as a constructor has no error string to fill.
    WebpBuilder(int width, int height, int frameMs) : frameMs_(frameMs) {
        WebPAnimEncoderOptions options;
        WebPAnimEncoderOptionsInit(&options);
        options.anim_params.loop_count = 0;  // for ever
        encoder_ = WebPAnimEncoderNew(width, height, &options);
        WebPConfigInit(&config_);
        config_.quality = 80;
        config_.method = 2;  // a quick search: the frames are many and the file is a preview
    }
    ~WebpBuilder() {
        if (encoder_) WebPAnimEncoderDelete(encoder_);
    }
    WebpBuilder(const WebpBuilder&) = delete;
    WebpBuilder& operator=(const WebpBuilder&) = delete;

    bool Add(const RgbImage& frame, const std::vector<std::uint8_t>& alpha, std::string& error) {
        WebPPicture picture;
        if (!encoder_ || !WebPPictureInit(&picture)) return fail("cannot start the WebP", error);
        picture.width = frame.width;
        picture.height = frame.height;
        picture.use_argb = 1;
        std::vector<std::uint8_t> rgba;
        if (!alpha.empty()) {
            rgba.resize(alpha.size() * 4);
            for (std::size_t i = 0; i < alpha.size(); ++i) {
                std::copy_n(frame.pixels.data() + 3 * i, 3, rgba.data() + 4 * i);
                rgba[4 * i + 3] = alpha[i];
            }
        }
        const bool imported =
            alpha.empty() ? WebPPictureImportRGB(&picture, frame.pixels.data(), frame.width * 3)
                          : WebPPictureImportRGBA(&picture, rgba.data(), frame.width * 4);
        const bool added =
            imported && WebPAnimEncoderAdd(encoder_, &picture, timestamp_, &config_) != 0;
        WebPPictureFree(&picture);
        if (!added) return fail("cannot add a frame to the WebP", error);
        timestamp_ += frameMs_;
        return true;
    }
    bool Finish(std::vector<std::uint8_t>& bytes, std::string& error) {
        WebPData data;
        WebPDataInit(&data);
        if (!WebPAnimEncoderAdd(encoder_, nullptr, timestamp_, nullptr) ||
            !WebPAnimEncoderAssemble(encoder_, &data))
            return fail("cannot assemble the WebP", error);
        bytes.assign(data.bytes, data.bytes + data.size);
        WebPDataClear(&data);
        return true;
    }

  private:
    bool fail(const std::string& what, std::string& error) {
        const char* why = encoder_ ? WebPAnimEncoderGetError(encoder_) : nullptr;
        error = what + (why && *why ? std::string(": ") + why : std::string());
        return false;
    }
    WebPAnimEncoder* encoder_ = nullptr;
    WebPConfig config_;
    int frameMs_;
    int timestamp_ = 0;
};

// The frames as `inside`/NAME, or at the zip's top when `inside` is "".
bool writeZip(const fs::path& zipPath, const fs::path& folder,
              const std::vector<std::string>& names, const std::string& inside,
              std::string& error) {
    int code = 0;
    zip_t* zip = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!zip) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        error = "cannot make " + zipPath.string() + ": " + zip_error_strerror(&e);
        zip_error_fini(&e);
        return false;
    }
    if (!inside.empty() && zip_dir_add(zip, inside.c_str(), ZIP_FL_ENC_UTF_8) < 0) {
        error = "cannot add " + inside + " to the zip: " + zip_strerror(zip);
        zip_discard(zip);
        return false;
    }
    for (const std::string& name : names) {
        zip_source_t* source = zip_source_file(zip, (folder / name).c_str(), 0, -1);
        const std::string entry = inside.empty() ? name : inside + "/" + name;
        const zip_int64_t index =
            source ? zip_file_add(zip, entry.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (source) zip_source_free(source);
            error = "cannot add " + name + " to the zip: " + zip_strerror(zip);
            zip_discard(zip);
            return false;
        }
        // JPEG data does not shrink further; stored, the zip is quick to make and to open.
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    if (zip_close(zip) != 0) {
        error = "cannot write " + zipPath.string() + ": " + zip_strerror(zip);
        zip_discard(zip);
        return false;
    }
    return true;
}

const char* cropName(SpinCrop c) {
    switch (c) {
        case SpinCrop::Axis:
            return "axis";
        case SpinCrop::Rectangle:
            return "rectangle";
        case SpinCrop::None:
            break;
    }
    return "none";
}

// `names` lists the frames of the viewer's rows one row after the other.
std::string spinJson(const SpinSettings& s, const std::vector<fs::path>& sources,
                     const std::vector<std::string>& names, const Geometry& g,
                     const std::string& webpName, const std::string& zipName,
                     const SpinViewerInfo& viewer) {
    const int n = static_cast<int>(names.size()) / std::max(1, viewer.rows);
    QJsonObject o;
    o["frames"] = n;
    o["rows"] = viewer.rows;
    o["startAngle"] = 0.0;
    o["direction"] = s.clockwise ? "clockwise" : "counterclockwise";
    o["angle"] = s.angle;
    o["degreesPerFrame"] = n > 0 ? s.angle / n : 0.0;
    o["width"] = g.outWidth;
    o["height"] = g.outHeight;
    QJsonArray files, from;
    for (const std::string& name : names) files.append(QString::fromStdString(name));
    // The pictures' names only: their folders (a home folder, a studio's
    // drive named after its owner) are nothing for the public web.
    for (const fs::path& p : sources) from.append(QString::fromStdString(p.filename().string()));
    o["files"] = files;
    o["sources"] = from;
    o["viewer"] = "index.html";
    o["webp"] = QString::fromStdString(webpName);
    o["zip"] = QString::fromStdString(zipName);
    o["profile"] = QString::fromStdString(s.profile);
    if (s.video) o["video"] = QString::fromStdString(s.base + ".mp4");
    // What the web viewer loads besides the frames.
    o["framesPerRow"] = n;
    QJsonArray sizes;
    for (const SpinFrameSet& set : viewer.smaller)
        sizes.append(QJsonObject{{"folder", QString::fromStdString(set.folder)},
                                 {"width", set.width},
                                 {"height", set.height}});
    o["sizes"] = sizes;
    o["sheet"] = QJsonObject{{"file", QString::fromStdString(viewer.sheet)},
                             {"columns", viewer.sheetColumns},
                             {"frameWidth", viewer.cellWidth},
                             {"frameHeight", viewer.cellHeight}};
    o["poster"] = QString::fromStdString(viewer.poster);
    o["script"] = "spin-viewer.js";
    o["embed"] = "embed.html";
    QJsonObject settings;
    settings["base"] = QString::fromStdString(s.base);
    settings["nameTemplate"] = QString::fromStdString(s.nameTemplate);
    settings["startIndex"] = s.startIndex;
    settings["padding"] = s.padding;
    settings["longEdge"] = s.longEdge;
    settings["enlarge"] = s.enlarge;
    settings["quality"] = s.quality;
    settings["crop"] = cropName(s.crop);
    if (s.crop == SpinCrop::Axis) settings["axis"] = s.axis;
    settings["background"] = s.background == SpinBackground::White         ? "white"
                             : s.background == SpinBackground::Transparent ? "transparent"
                                                                           : "keep";
    if (!s.plate.empty()) settings["plate"] = QString::fromStdString(s.plate);
    settings["centre"] = s.centre;
    if (s.centre) settings["margin"] = s.margin;
    settings["shadow"] = s.shadow;
    QJsonObject region;
    region["x"] = g.region.x;
    region["y"] = g.region.y;
    region["width"] = g.region.width;
    region["height"] = g.region.height;
    settings["region"] = region;
    settings["webpLongEdge"] = s.webpLongEdge;
    settings["frameMs"] = s.frameMs;
    if (s.video) {
        settings["videoFps"] = s.videoFps > 0 ? s.videoFps : std::clamp(1000 / s.frameMs, 1, 60);
        settings["videoLoops"] = s.videoLoops;
    }
    o["settings"] = settings;
    return QJsonDocument(o).toJson(QJsonDocument::Indented).toStdString();
}

// The hidden working folder of an export, beside its target:
// ".BASE.export-" and mkdtemp's six characters. The export holds an exclusive
// lock on it (flock, which the kernel lets go when the process ends, however
// it ends) until it is renamed into place: a working folder whose lock can be
// taken was left by an export that is no more.
constexpr std::string_view kWorkTag = ".export-";
constexpr std::size_t kWorkSuffix = 6;

bool isWorkFolderName(std::string_view name) {
    if (name.size() < 2 + kWorkTag.size() + kWorkSuffix || name.front() != '.') return false;
    const std::string_view suffix = name.substr(name.size() - kWorkSuffix);
    return name.substr(name.size() - kWorkSuffix - kWorkTag.size(), kWorkTag.size()) == kWorkTag &&
           std::all_of(suffix.begin(), suffix.end(),
                       [](unsigned char c) { return std::isalnum(c) != 0; });
}

// The folder at `path` is still the one `fd` has open.
bool stillAt(const fs::path& path, int fd) {
    struct stat held {};
    struct stat now {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &now) == 0 &&
           held.st_dev == now.st_dev && held.st_ino == now.st_ino;
}

// Whether `folder` holds only what an export writes there: frames, the WebP,
// the zip (and the temporary libzip writes it through), spin.json, the viewer
// page and its script, as ordinary files, and the frame sets of smaller sizes
// as folders named by their size ("640") holding such files. Anything else is
// not this program's to remove.
bool holdsOnlyExportFiles(const fs::path& folder, bool topLevel = true) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; it != end; it.increment(ec)) {
        if (ec || it->is_symlink(ec)) return false;
        const std::string name = it->path().filename().string();
        if (it->is_directory(ec)) {
            const bool sizeName = !name.empty() && name.size() <= 5 &&
                                  std::all_of(name.begin(), name.end(),
                                              [](unsigned char c) { return std::isdigit(c) != 0; });
            if (!topLevel || !sizeName || !holdsOnlyExportFiles(it->path(), false)) return false;
            continue;
        }
        if (!it->is_regular_file(ec)) return false;
        const std::string ext = it->path().extension().string();
        if (ext != ".jpg" && ext != ".png" && ext != ".mp4" && ext != ".webp" && ext != ".zip" &&
            ext != ".json" && ext != ".html" && ext != ".js" &&
            name.find(".zip.") == std::string::npos)
            return false;
    }
    return !ec;
}

// Removes from `toFolder` the working folders exports killed before the end
// left there (of any base name): this user's, not locked by an export still
// running, holding only the files an export writes. Returns how many went.
int clearKilledExports(const fs::path& toFolder) {
    std::vector<fs::path> candidates;
    std::error_code ec;
    for (fs::directory_iterator it(toFolder, ec), end; !ec && it != end; it.increment(ec))
        if (isWorkFolderName(it->path().filename().string())) candidates.push_back(it->path());
    int cleared = 0;
    for (const fs::path& folder : candidates) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        // The lock is held while the folder goes, so an export starting now
        // cannot take it for its own (see makeWorkFolder).
        if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillAt(folder, fd) &&
            holdsOnlyExportFiles(folder)) {
            std::error_code removeError;
            fs::remove_all(folder, removeError);
            if (!removeError) ++cleared;
        }
        ::close(fd);
    }
    return cleared;
}

// Makes the working folder and takes its lock, held through `lockFd` until the
// export ends. Another export clearing debris may find the new folder in the
// moment before its lock is taken and remove it: then another is made.
bool makeWorkFolder(const fs::path& toFolder, const std::string& base, fs::path& work, int& lockFd,
                    std::string& error) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::string pattern = (toFolder / ("." + base + std::string(kWorkTag) + "XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) {
            error = "cannot write in " + toFolder.string() + ": " + std::strerror(errno);
            return false;
        }
        const int fd = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillAt(pattern, fd)) {
            work = pattern;
            lockFd = fd;
            return true;
        }
        if (fd >= 0) ::close(fd);
        ::rmdir(pattern.c_str());  // only if still there and empty
    }
    error = "cannot write in " + toFolder.string() + ": its working folder kept being removed";
    return false;
}

// Puts the finished folder in place of the target; an earlier export there
// goes only once the new one is in place. The two are exchanged in one step
// where the file system can, so no moment is without either; the earlier one
// then lies at the working folder's name, unlocked, and a kill while it is
// being removed leaves it for the next export to clear.
bool putInPlace(const fs::path& work, const fs::path& target, std::string& error) {
    std::error_code ec;
    fs::path aside;
    if (fs::exists(fs::symlink_status(target, ec))) {
        if (::renameat2(AT_FDCWD, work.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
            fs::remove_all(work, ec);
            return true;
        }
        aside = work;
        aside += ".old";
        fs::rename(target, aside, ec);
        if (ec) {
            error = "cannot replace " + target.string() + ": " + ec.message();
            return false;
        }
    }
    fs::rename(work, target, ec);
    if (ec) {
        error = "cannot make " + target.string() + ": " + ec.message();
        std::error_code back;
        if (!aside.empty()) fs::rename(aside, target, back);
        return false;
    }
    if (!aside.empty()) fs::remove_all(aside, ec);
    return true;
}

}  // namespace

std::string SpinFrameName(const SpinSettings& s, int row, int frame, std::string* error) {
    std::string name;
    bool hasFrame = false;
    const std::string& t = s.nameTemplate;
    for (std::size_t i = 0; i < t.size();) {
        if (t[i] != '{') {
            name += t[i++];
            continue;
        }
        const std::size_t close = t.find('}', i);
        const std::string key = close == std::string::npos ? "" : t.substr(i + 1, close - i - 1);
        if (key == "base") {
            name += s.base;
        } else if (key == "row") {
            name += padded(row, 2);
        } else if (key == "frame") {
            name += padded(frame, s.padding);
            hasFrame = true;
        } else {
            if (error)
                *error = "the name template " + t + " has an unknown part at \"" + t.substr(i) +
                         "\" (known: {base}, {row}, {frame})";
            return {};
        }
        i = close + 1;
    }
    if (!hasFrame) {
        if (error) *error = "the name template " + t + " has no {frame}";
        return {};
    }
    const SpinProfile* profile = FindSpinProfile(s.profile);
    name +=
        s.background == SpinBackground::Transparent || (profile && profile->png) ? ".png" : ".jpg";
    if (const std::string why = fileNameProblem(name); !why.empty()) {
        if (error) *error = "the frame name \"" + name + "\" " + why;
        return {};
    }
    return name;
}

std::string CheckSpinSettings(const SpinSettings& s) {
    if (const std::string why = fileNameProblem(s.base); !why.empty())
        return "the base name \"" + s.base + "\" " + why;
    if (s.startIndex != 0 && s.startIndex != 1) return "the start index must be 0 or 1";
    if (s.padding < 1 || s.padding > 9) return "the padding must be 1 to 9 digits";
    if (s.longEdge < kLeastLongEdge || s.longEdge > kMostLongEdge)
        return "the long edge must be " + std::to_string(kLeastLongEdge) + " to " +
               std::to_string(kMostLongEdge) + " pixels";
    if (s.quality < 1 || s.quality > 100) return "the quality must be 1 to 100";
    if (s.webpLongEdge < 100 || s.webpLongEdge > 2000)
        return "the WebP size must be 100 to 2000 pixels";
    if (s.frameMs < 20 || s.frameMs > 5000) return "the frame time must be 20 to 5000 ms";
    if (!(s.angle > 0 && s.angle <= 360)) return "the angle must be more than 0 and at most 360";
    if (s.crop == SpinCrop::Axis && !(s.axis > 0 && s.axis < 1))
        return "the axis must lie inside the picture (0 to 1 of its width)";
    if (s.crop == SpinCrop::Rectangle && (s.rect.width <= 0 || s.rect.height <= 0))
        return "the crop rectangle is empty";
    if (s.videoFps < 0 || s.videoFps > 60) return "the video's frame rate must be 1 to 60";
    if (s.videoLoops < 1 || s.videoLoops > 20) return "the video's loops must be 1 to 20";
    if (s.centre && s.crop != SpinCrop::None)
        return "centring makes the crop itself: choose no other crop with it";
    if (!(s.margin >= 0 && s.margin <= 40)) return "the margin must be 0 to 40 percent";
    if (s.shadow && s.background == SpinBackground::Keep)
        return "the shadow is kept on a white or transparent background only";
    std::string error;
    if (SpinFrameName(s, 1, 1, &error).empty()) return error;
    return SpinProfileSettingsProblem(s);
}

PixelRect SpinCropRect(const SpinSettings& s, int width, int height) {
    switch (s.crop) {
        case SpinCrop::None:
            return {0, 0, width, height};
        case SpinCrop::Axis: {
            const double axis = s.axis * width;
            // As wide as the picture allows on both sides of the axis, as high as it is.
            const int side = std::min(height, static_cast<int>(2 * std::min(axis, width - axis)));
            if (side <= 0) return {};
            const int x =
                std::clamp(static_cast<int>(std::lround(axis - side / 2.0)), 0, width - side);
            return {x, (height - side) / 2, side, side};
        }
        case SpinCrop::Rectangle: {
            const PixelRect& r = s.rect;
            // In 64 bits: a rectangle typed near the integer limits must not wrap inside.
            const bool inside = r.x >= 0 && r.y >= 0 && r.width > 0 && r.height > 0 &&
                                std::int64_t{r.x} + r.width <= width &&
                                std::int64_t{r.y} + r.height <= height;
            return inside ? r : PixelRect{};
        }
    }
    return {};
}

void SpinOutputSize(int regionWidth, int regionHeight, int longEdge, bool enlarge, int& width,
                    int& height) {
    if (!enlarge && std::max(regionWidth, regionHeight) <= longEdge) {
        width = regionWidth;
        height = regionHeight;
        return;
    }
    if (regionWidth >= regionHeight) {
        width = longEdge;
        height = std::max(1, static_cast<int>(std::lround(static_cast<double>(regionHeight) *
                                                          longEdge / regionWidth)));
    } else {
        height = longEdge;
        width = std::max(1, static_cast<int>(std::lround(static_cast<double>(regionWidth) *
                                                         longEdge / regionHeight)));
    }
}

std::vector<fs::path> FindSequence(const fs::path& folder, const std::string& base, int frames,
                                   std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return std::vector<fs::path>{};
    };
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return fail("no folder " + folder.string());
    std::map<long, fs::path> numbered;
    fs::directory_iterator it(folder, ec);
    if (ec) return fail("cannot list " + folder.string() + ": " + ec.message());
    for (const fs::directory_entry& entry : it) {
        const std::string name = entry.path().filename().string();
        // Room for the base, four digits and the extension. This must come first, as the substr
        // calls below rely on the length.
        if (name.size() < base.size() + 4 + 4 || name.compare(0, base.size(), base) != 0) continue;
        std::string ext = name.substr(name.size() - 4);
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const std::string digits = name.substr(base.size(), name.size() - base.size() - 4);
        // What lies between base and extension must be digits alone, so base "shoe" finds
        // "shoe0007.JPG" but not "shoe_0007.jpg". At most nine digits keep the number within int.
        if (ext != ".jpg" || digits.size() < 4 || digits.size() > 9 ||
            !std::all_of(digits.begin(), digits.end(),
                         [](unsigned char c) { return std::isdigit(c) != 0; }))
            continue;
        // The map sorts by value, not by name. If two files carry the same number, such as 0007
        // and 00007, the first one listed stays.
        numbered.emplace(std::stol(digits), entry.path());
    }
    if (numbered.empty())
        return fail("no pictures named " + base + "NNNN.jpg in " + folder.string());
    const long first = numbered.begin()->first;
    // Without a count, the run goes from the lowest number found to the highest.
    const long wanted = frames > 0 ? frames : numbered.rbegin()->first - first + 1;
    std::vector<fs::path> files;
    for (long i = 0; i < wanted; ++i) {
        const auto found = numbered.find(first + i);
        if (found == numbered.end())
            return fail("frame " + std::to_string(i + 1) + " of " + std::to_string(wanted) +
                        " is missing: no " + base + padded(static_cast<int>(first + i), 4) +
                        ".jpg in " + folder.string());
        files.push_back(found->second);
    }
    return files;
}

bool SpinNeedsCutOut(const SpinSettings& s) {
    return s.background != SpinBackground::Keep || !s.plate.empty() || s.centre;
}

SpinExportResult ExportSpin(const std::vector<fs::path>& turnOrder, const fs::path& toFolder,
                            const SpinSettings& asked, const SpinProgress& progress,
                            const std::atomic<bool>* cancel, SpinFrameStage* stage) {
    return ExportSpinRows({turnOrder}, toFolder, asked, progress, cancel, stage);
}

std::vector<std::vector<fs::path>> FindRowSequences(const fs::path& folder, const std::string& base,
                                                    int frames, std::string* error) {
    std::vector<std::vector<fs::path>> rows;
    for (int row = 1;; ++row) {
        std::string why;
        std::vector<fs::path> found =
            FindSequence(folder, base + "_r" + std::to_string(row) + "_", frames, &why);
        if (found.empty()) {
            // The rows end at the first one not there; one there in part is an error.
            const bool none = why.starts_with("no pictures named") || why.starts_with("no folder");
            if (row == 1 || !none) {
                if (error) *error = why;
                return {};
            }
            return rows;
        }
        rows.push_back(std::move(found));
    }
}

SpinExportResult ExportSpinRows(const std::vector<std::vector<fs::path>>& turnRows,
                                const fs::path& toFolder, const SpinSettings& asked,
                                const SpinProgress& progress, const std::atomic<bool>* cancel,
                                SpinFrameStage* stage) {
    SpinExportResult result;
    auto failed = [&](const std::string& why) {
        result.outcome = SpinExportResult::Failed;
        result.message = why;
        return result;
    };
    if (std::string why = CheckSpinSettings(asked); !why.empty()) return failed(why);
    if (turnRows.empty() || turnRows.front().empty()) return failed("no frames to export");
    if (SpinNeedsCutOut(asked) && !stage)
        return failed("the cut-out is not available to this export");
    // A profile that wants the other turn takes each row's frame 1, then the
    // rest of the row backwards.
    const SpinProfile& profile = *FindSpinProfile(asked.profile);
    SpinSettings s = asked;
    std::vector<std::vector<fs::path>> rows = turnRows;
    const bool reversed = profile.counterClockwise && s.clockwise;
    if (reversed) {
        for (std::vector<fs::path>& row : rows) std::reverse(row.begin() + 1, row.end());
        s.clockwise = false;
    }
    const int perRow = static_cast<int>(rows.front().size());
    std::vector<fs::path> sources;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // A viewer steps between rows frame for frame.
        if (static_cast<int>(rows[r].size()) != perRow)
            return failed("row " + std::to_string(r + 1) + " has " +
                          std::to_string(rows[r].size()) + " frames and row 1 " +
                          std::to_string(perRow) + ": the rows of a spin have as many each");
        for (int i = 0; i < perRow; ++i) {
            std::string error;
            result.frameNames.push_back(
                SpinFrameName(s, s.startIndex + static_cast<int>(r), s.startIndex + i, &error));
            if (result.frameNames.back().empty()) return failed(error);
        }
        sources.insert(sources.end(), rows[r].begin(), rows[r].end());
    }
    const int n = static_cast<int>(sources.size());

    // The first frame fixes the size of all, as it is seen upright.
    Geometry g;
    FramePreparation prep;
    {
        std::vector<std::uint8_t> storage;
        std::span<const std::uint8_t> bytes;
        std::string error;
        PictureTags tags;
        if (!core::ReadWholeFileInto(sources[0], storage, &bytes, &error) ||
            !prep.Inspect(bytes, g.pictureWidth, g.pictureHeight, tags, error))
            return failed("cannot read " + sources[0].string() + ": " + error);
    }
    g.region = SpinCropRect(s, g.pictureWidth, g.pictureHeight);
    if (stage) {
        std::string error;
        if (!stage->Prepare(g.pictureWidth, g.pictureHeight, g.region, error)) {
            if (cancel && cancel->load()) {
                result.outcome = SpinExportResult::Cancelled;
                result.message = "cancelled";
                return result;
            }
            return failed(error);
        }
    }
    const std::string size =
        std::to_string(g.pictureWidth) + " x " + std::to_string(g.pictureHeight);
    if (g.region.width <= 0 || g.region.height <= 0) {
        result.settingsDoNotFit = true;
        if (s.crop == SpinCrop::Rectangle)
            return failed("the crop rectangle " + std::to_string(s.rect.x) + "," +
                          std::to_string(s.rect.y) + "," + std::to_string(s.rect.width) + "," +
                          std::to_string(s.rect.height) + " does not lie inside the " + size +
                          " pictures");
        return failed("the crop keeps nothing of the " + size + " pictures");
    }
    SpinOutputSize(g.region.width, g.region.height, s.longEdge, s.enlarge, g.outWidth, g.outHeight);
    if (const std::string why = SpinProfileTurnProblem(s, n, g.outWidth, g.outHeight);
        !why.empty()) {
        result.settingsDoNotFit = true;
        return failed(why);
    }
    SpinOutputSize(g.outWidth, g.outHeight,
                   std::min(s.webpLongEdge, std::max(g.outWidth, g.outHeight)), false, g.smallWidth,
                   g.smallHeight);

    g.sets = PlanSpinSets(g.outWidth, g.outHeight, std::max(g.region.width, g.region.height), n);
    // Transparent frames are PNG files, which the smaller sets (JPEG) cannot
    // stand in for: the viewer takes the frames themselves; its sheet and
    // poster show the product on white until they come.
    if (s.background == SpinBackground::Transparent) g.sets.smaller.clear();

    // The folders made here are published with the export.
    std::vector<fs::path> made;
    std::error_code ec;
    for (fs::path p = toFolder; !p.empty() && !fs::exists(fs::symlink_status(p, ec));
         p = p.parent_path()) {
        made.push_back(p);
        if (p == p.parent_path()) break;
    }
    fs::create_directories(toFolder, ec);
    if (ec || !fs::is_directory(toFolder, ec))
        return failed("cannot make the folder " + toFolder.string() +
                      (ec ? ": " + ec.message() : std::string()));
    // What killed exports left here goes first; exports still running keep theirs.
    result.debrisCleared = clearKilledExports(toFolder);
    fs::path work;
    int lockFd = -1;
    std::string error;
    if (!makeWorkFolder(toFolder, s.base, work, lockFd, error)) return failed(error);
    struct Cleanup {
        fs::path work;
        int lockFd;
        bool keep = false;
        ~Cleanup() {
            std::error_code ec;
            if (!keep) fs::remove_all(work, ec);
            ::close(lockFd);  // only once the folder is gone or in place
        }
    } cleanup{work, lockFd};

    WebpBuilder webp(g.smallWidth, g.smallHeight, s.frameMs);
    // The video takes each frame as the WebP does, in order.
    const std::string videoName = s.video ? s.base + ".mp4" : std::string();
    video::TurnVideo video;
    if (s.video) {
        video::TurnVideoSize(g.outWidth, g.outHeight, g.videoWidth, g.videoHeight);
        const int fps = s.videoFps > 0 ? s.videoFps : std::clamp(1000 / s.frameMs, 1, 60);
        if (!video.Open(work / videoName, g.videoWidth, g.videoHeight, fps, error))
            return failed(error);
    }
    // Frames are made on every usable core (the calling thread and a helper)
    // and written in order by the calling thread, which also feeds the WebP.
    // No frame is started more than a few frames ahead of the last written,
    // so memory holds a few frames whatever the length of the turn.
    for (const SpinFrameSet& set : g.sets.smaller)
        if (!fs::create_directory(work / set.folder, ec))
            return failed("cannot make " + (work / set.folder).string() + ": " + ec.message());
    SpinSheet sheet(g.sets, n);
    const std::string sheetName = "spin-sheet.jpg", posterName = "spin-poster.jpg";
    // The stage numbers the pictures as it was given them, row after row in
    // turn order.
    FramePipeline pipeline(n, [&](int i) {
        const int row = i / perRow, j = i % perRow;
        return makeFrame(i, sources[i], g, s, prep, profile.png, stage,
                         row * perRow + (reversed && j > 0 ? perRow - j : j));
    });
    for (int i = 0; i < n; ++i) {
        if (cancel && cancel->load()) {
            result.outcome = SpinExportResult::Cancelled;
            result.message = "cancelled";
            return result;
        }
        FrameWork f = pipeline.Take(i);
        if (!f.error.empty()) return failed(f.error);
        // The WebP, one picture, plays the first row's turn.
        if (!writeFile(work / result.frameNames[i], f.jpeg, error) ||
            (i < perRow && !webp.Add(f.small, f.smallAlpha, error)) ||
            (s.video && i < perRow && !video.Add(f.video, error)))
            return failed(error);
        for (std::size_t k = 0; k < g.sets.smaller.size(); ++k)
            if (!writeFile(work / g.sets.smaller[k].folder / result.frameNames[i], f.sets.jpegs[k],
                           error))
                return failed(error);
        if (i == 0 && !writeFile(work / posterName, f.sets.poster, error)) return failed(error);
        sheet.Put(i, f.sets.cell);
        if (progress) progress(i + 1, n);
    }
    if (cancel && cancel->load()) {
        result.outcome = SpinExportResult::Cancelled;
        result.message = "cancelled";
        return result;
    }
    const std::string webpName = s.base + ".webp", zipName = SpinProfileZipName(profile, s.base);
    std::vector<std::uint8_t> webpBytes;
    if (!webp.Finish(webpBytes, error) || !writeFile(work / webpName, webpBytes, error) ||
        (s.video && !video.Finish(s.videoLoops, error)))
        return failed(error);
    std::vector<std::uint8_t> sheetBytes;
    if (!sheet.Encode(std::min(s.quality, 75), sheetBytes, error) ||
        !writeFile(work / sheetName, sheetBytes, error))
        return failed(error);
    SpinViewerInfo& viewer = result.viewer;
    viewer.title = s.base;
    viewer.frames = result.frameNames;
    viewer.rows = static_cast<int>(rows.size());
    viewer.width = g.outWidth;
    viewer.height = g.outHeight;
    viewer.smaller = g.sets.smaller;
    viewer.sheet = sheetName;
    viewer.sheetColumns = g.sets.columns;
    viewer.cellWidth = g.sets.cellWidth;
    viewer.cellHeight = g.sets.cellHeight;
    viewer.poster = posterName;
    viewer.clockwise = s.clockwise;
    viewer.frameMs = s.frameMs;
    if (!writeText(work / "spin.json",
                   spinJson(s, sources, result.frameNames, g, webpName, zipName, viewer), error) ||
        !writeText(work / "index.html", SpinViewerPage(viewer), error) ||
        !writeText(work / "spin-viewer.js", SpinViewerScript(viewer), error) ||
        !writeText(work / "embed.html", SpinEmbedPage(viewer), error) ||
        !writeZip(work / zipName, work, result.frameNames, SpinProfileZipFolder(profile, s.base),
                  error))
        return failed(error);
    // A marketplace package goes out only when it keeps the marketplace's rules.
    if (profile.png) {
        const ProfileReport report = CheckProfileFolder(profile, work, s.base);
        if (!report.Kept()) {
            std::string why =
                "the package breaks the " + std::string(profile.name) + " profile's rules:";
            for (const RuleBreak& b : report.broken) why += " " + b.rule + ": " + b.detail + ";";
            why.pop_back();
            return failed(why);
        }
    }
    // Readable by a web server of another user once in place; the working
    // folder stays this user's alone until it is complete.
    for (const SpinFrameSet& set : g.sets.smaller)
        if (!flushFolder(work / set.folder, error)) return failed(error);
    if (!OpenToReaders(work, error) || !flushFolder(work, error)) return failed(error);
    const fs::path target = toFolder / s.base;
    if (!putInPlace(work, target, error)) return failed(error);
    cleanup.keep = true;
    for (const fs::path& p : made) fs::permissions(p, fs::perms(0755), ec);
    result.outcome = SpinExportResult::Done;
    result.folder = target;
    return result;
}

}  // namespace korva::imaging
