/*
 * Cuts the product out of a turn's frames for the spin export and its preview. Prepare comes
 * first: it pairs the frames with plates, or with backdrops fitted to them, masks each one small,
 * settles one threshold, axis and crop for the turn, and keeps them in members. compose then
 * builds one frame's fine mask and composites it. Frame resizes that result into the export's
 * sizes, and Preview into a single picture, running Prepare itself if need be. The two export
 * functions wrap this stage around the ordinary export, or leave it out when the settings ask for
 * no cut-out.
 */
#include "imaging/cutout/turn_cutout.h"

#include <turbojpeg.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "core/atomic_file.h"
#include "imaging/cutout/backdrop.h"
#include "imaging/jpeg_codec.h"
#include "imaging/jpeg_comment.h"
#include "imaging/picture_tags.h"
#include "imaging/two_cores.h"

namespace korva::imaging::cutout {

namespace fs = std::filesystem;

namespace {

// A picture decoded at a TurboJPEG scale, RGB top-down, turned upright as its
// Exif orientation asks: the stage measures, masks and crops what the
// operator sees, and a plate is turned by its own tag as its frames are.
bool decodeAt(const fs::path& file, double scale, RgbImage& out, std::string* camera,
              std::string& error) {
    // Kept per thread, so the file buffer is reused from one picture to the next and two threads
    // decoding at once do not share it.
    thread_local std::vector<std::uint8_t> storage;
    std::span<const std::uint8_t> bytes;
    if (!core::ReadWholeFileInto(file, storage, &bytes, &error)) {
        error = "cannot read " + file.string() + ": " + error;
        return false;
    }
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    std::string why;
    if (!ReadThreadHeader(bytes, width, height, subsampling, colourspace, &why)) {
        error = file.string() + " is not a readable JPEG (" + why + ")";
        return false;
    }
    if (camera) *camera = PictureCamera(bytes);
    PictureTags tags;
    if (!ReadPictureTags(bytes, tags, &why)) {
        error = "cannot read " + file.string() + ": " + why;
        return false;
    }
    // The codec's factor that is this scale (the export's and the first pass's are its own).
    tjscalingfactor factor{1, 1};
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    // The scales are doubles, so they are matched within a tiny tolerance. A scale that no factor
    // matches leaves 1/1, a decode at full size.
    for (int i = 0; i < count; ++i)
        if (std::abs(static_cast<double>(factors[i].num) / factors[i].denom - scale) < 1e-9)
            factor = factors[i];
    // TJSCALED rounds up: a width of 6001 at 1/8 gives 751, not 750. The buffer has to follow the
    // codec's rounding, and callers that need an exact size go through reduceTo afterwards.
    out.width = TJSCALED(width, factor);
    out.height = TJSCALED(height, factor);
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height * 3);
    tjhandle tj = ThreadDecompressor();
    if (!tj) {
        error = "cannot decode " + file.string() + ": no decoder";
        return false;
    }
    // A warning counts as damage, as in the export itself: a plate cut short
    // would decode with grey where its data was missing.
    if (tjDecompress2(tj, bytes.data(), static_cast<unsigned long>(bytes.size()), out.pixels.data(),
                      out.width, out.width * 3, out.height, TJPF_RGB, 0) != 0) {
        // The code separates a failed decode from one that finished with a warning; both are
        // refused, but the operator is told when the file itself is damaged.
        const bool fatal = tjGetErrorCode(tj) == TJERR_FATAL;
        error = "cannot decode " + file.string() + ": " +
                (fatal ? "" : "the picture is damaged or cut short: ") + tjGetErrorStr2(tj);
        return false;
    }
    // Turning comes after decoding, so the sizes above are those stored in the file. The swap
    // hands the turned pixels to the caller and leaves the old buffer with the thread for the next
    // picture.
    if (tags.orientation != 1) {
        thread_local RgbImage upright;
        Orient(out.View(), tags.orientation, upright);
        std::swap(out, upright);
    }
    return true;
}

// Gives the upright size and the camera without decoding any pixels, which lets Prepare refuse a
// wrong plate before the costly work starts.
bool pictureSize(const fs::path& file, int& width, int& height, std::string& camera,
                 std::string& error) {
    thread_local std::vector<std::uint8_t> storage;
    std::span<const std::uint8_t> bytes;
    if (!core::ReadWholeFileInto(file, storage, &bytes, &error)) {
        error = "cannot read " + file.string() + ": " + error;
        return false;
    }
    int subsampling = 0, colourspace = 0;
    std::string why;
    if (!ReadThreadHeader(bytes, width, height, subsampling, colourspace, &why)) {
        error = file.string() + " is not a readable JPEG (" + why + ")";
        return false;
    }
    PictureTags tags;
    if (!ReadPictureTags(bytes, tags, &why)) {
        error = "cannot read " + file.string() + ": " + why;
        return false;
    }
    // UprightSize writes to the same width and height it would be reading, so the stored values
    // are copied first. For a picture lying on its side the two come out exchanged.
    const int storedWidth = width, storedHeight = height;
    UprightSize(storedWidth, storedHeight, tags.orientation, width, height);
    camera = PictureCamera(bytes);
    return true;
}

// Compares in lower case, so "A.JPG" counts too. The cast to unsigned char is needed because
// tolower is undefined for negative values, which a plain char may hold for non-ASCII names.
bool isJpegName(const fs::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".jpg" || ext == ".jpeg";
}

// The reduced picture the coarse mask is made on, from a decoded one.
void reduceTo(const RgbView& from, int width, int height, RgbImage& out) {
    out.width = width;
    out.height = height;
    // Sized before the cv::Mat below is laid over it: dst does not own its pixels, and a later
    // resize would leave it pointing at freed memory. As dst already has the right size and type,
    // OpenCV writes into this buffer instead of allocating another.
    out.pixels.resize(static_cast<std::size_t>(width) * height * 3);
    // cv::Mat has no constructor for const data, hence the cast; src is only read.
    const cv::Mat src(from.height, from.width, CV_8UC3, const_cast<std::uint8_t*>(from.data),
                      static_cast<std::size_t>(from.stride));
    cv::Mat dst(height, width, CV_8UC3, out.pixels.data());
    if (from.width == width && from.height == height)
        src.copyTo(dst);
    else
        cv::resize(src, dst, dst.size(), 0, 0, cv::INTER_AREA);
}

// Put together byte by byte, so neither the alignment of p nor the machine's own byte order
// matters. The bytes 0F 01 read as little-endian, or 01 0F as big-endian, both give 0x010F.
std::uint16_t get16(const std::uint8_t* p, bool little) {
    return little ? static_cast<std::uint16_t>(p[0] | p[1] << 8)
                  : static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}
std::uint32_t get32(const std::uint8_t* p, bool little) {
    return little ? static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24)
                  : static_cast<std::uint32_t>(p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]);
}

// The ASCII entries `tags` of the TIFF directory at `at` in `tiff`; the
// offset of the EXIF directory in `exif`.
void readDirectory(std::span<const std::uint8_t> tiff, std::uint32_t at, bool little,
                   std::map<int, std::string>& found, std::uint32_t* exif) {
    if (at + 2 > tiff.size()) return;
    const int count = get16(tiff.data() + at, little);
    for (int i = 0; i < count; ++i) {
        // A directory is a two-byte count followed by entries of 12 bytes: tag (2), type (2),
        // count (4), and value or offset (4). Entry 3 of a directory at 8 thus starts at 8 + 2 +
        // 36 = 46.
        const std::size_t e = at + 2 + 12 * static_cast<std::size_t>(i);
        if (e + 12 > tiff.size()) return;
        const int tag = get16(tiff.data() + e, little), type = get16(tiff.data() + e + 2, little);
        const std::uint32_t n = get32(tiff.data() + e + 4, little);
        if (exif && tag == 0x8769) *exif = get32(tiff.data() + e + 8, little);
        // Type 2 is ASCII. The three tags are the maker, the model and the body's serial number,
        // so two bodies of the same model still come out as different cameras.
        if (type != 2 || (tag != 0x010F && tag != 0x0110 && tag != 0xA431)) continue;
        // TIFF keeps a value of four bytes or fewer in the entry itself; a longer one is stored
        // elsewhere, and the entry holds its offset from the start of the TIFF data.
        const std::size_t from = n <= 4 ? e + 8 : get32(tiff.data() + e + 8, little);
        if (from + n > tiff.size()) continue;
        std::string text(reinterpret_cast<const char*>(tiff.data() + from), n);
        // The count includes the closing zero, and some writers pad with spaces. Both are cut so
        // that the same camera gives the same text, since Prepare compares the names for equality.
        text.erase(std::find(text.begin(), text.end(), '\0'), text.end());
        while (!text.empty() && text.back() == ' ') text.pop_back();
        found[tag] = text;
    }
}

// Shares are measured on the reduced mask: at 750 x 500 cells, 0.0005 is 187.5, so a product of
// 187 cells is refused and one of 188 is accepted.
constexpr double kLeastShare = 0.0005;  // of the picture: less is "nothing found"
constexpr double kMostShare = 0.9;      // more is "fills the frame"

}  // namespace

// Names the camera by walking the JPEG's segments up to the first Exif block and joining maker,
// model and serial number in that order. Without any of these it falls back on the comment's
// "model=" text, and returns an empty string when that is missing too, which Prepare takes as
// "unknown" and does not compare.
std::string PictureCamera(std::span<const std::uint8_t> jpeg) {
    std::map<int, std::string> found;
    std::size_t pos = 2;
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return {};
    while (pos + 4 <= jpeg.size() && jpeg[pos] == 0xFF) {
        const std::uint8_t marker = jpeg[pos + 1];
        // Start of scan or end of image: the header segments are over, and what follows the scan
        // header is compressed data that cannot be walked by length.
        if (marker == 0xDA || marker == 0xD9) break;
        // The length is big-endian and counts its own two bytes but not the marker: 00 10 means
        // 16, so 14 bytes of payload and a step of 18 to the next segment.
        const std::size_t length = (std::size_t{jpeg[pos + 2]} << 8) | jpeg[pos + 3];
        if (length < 2 || pos + 2 + length > jpeg.size()) break;
        const std::uint8_t* payload = jpeg.data() + pos + 4;
        const std::size_t size = length - 2;
        // Six bytes of identifier and the eight of the TIFF header must be there before the byte
        // order and the first directory's offset are read below.
        if (marker == 0xE1 && size > 14 && std::equal(payload, payload + 6, "Exif\0\0")) {
            const std::span<const std::uint8_t> tiff(payload + 6, size - 6);
            const bool little = tiff[0] == 'I';
            std::uint32_t exif = 0;
            readDirectory(tiff, get32(tiff.data() + 4, little), little, found, &exif);
            // The serial number lives in the Exif directory, which the first directory points to;
            // 0 means no pointer was found. The null argument stops the second reading from
            // looking for a further one.
            if (exif) readDirectory(tiff, exif, little, found, nullptr);
            break;
        }
        pos += 2 + length;
    }
    std::string camera;
    for (const int tag : {0x010F, 0x0110, 0xA431})
        if (auto it = found.find(tag); it != found.end() && !it->second.empty())
            camera += (camera.empty() ? "" : " ") + it->second;
    if (!camera.empty()) return camera;
    // The simulated bodies' note: "...; model=NAME".
    if (const std::optional<std::string> note = FindJpegComment(jpeg)) {
        const std::size_t at = note->find("model=");
        if (at != std::string::npos) return note->substr(at + 6);
    }
    return {};
}

// The plates: none (a key), one picture for every frame, or one a frame.
struct TurnCutOut::Plates {
    std::vector<fs::path> files;  // empty: a key against a plain backdrop
    bool perFrame = false;
    // The single plate decoded, by scale (the export decodes every frame at
    // one scale; the first pass at another).
    mutable std::mutex mutex;
    // A null entry means not decoded yet. The pictures are shared pointers so that a frame can
    // take hold of one under the lock and copy it after letting go. Both members are mutable
    // because plateAt is const.
    mutable std::map<double, std::shared_ptr<const RgbImage>> decoded;
};

// The cancel flag is kept as a pointer and not owned: it may be null, and otherwise has to outlive
// this object.
TurnCutOut::TurnCutOut(std::vector<fs::path> sources, const SpinSettings& settings,
                       const std::atomic<bool>* cancel)
    : sources_(std::move(sources)),
      settings_(settings),
      cancel_(cancel),
      plates_(std::make_unique<Plates>()) {}

// Defined here because Plates is complete only in this file, and unique_ptr needs the complete
// type to delete it.
TurnCutOut::~TurnCutOut() = default;

// Gives the background picture for one frame at `scale`, from one of three sources: a backdrop
// drawn from a model, the frame's own plate, or the turn's single plate. `decoded` is read only
// for the model. Needs Prepare to have set the plates and the full size.
bool TurnCutOut::plateAt(int index, double scale, const RgbView& decoded, RgbImage& plate,
                         std::string& error) const {
    if (plates_->files.empty()) {
        // The key: a plain backdrop fitted to the frame reduced, drawn at its size.
        const double k = CoarseScale(decoded.width, decoded.height);
        RgbImage small;
        reduceTo(decoded, std::max(1, static_cast<int>(std::lround(decoded.width * k))),
                 std::max(1, static_cast<int>(std::lround(decoded.height * k))), small);
        // Fitted anew for the frame at hand, so a backdrop whose light changes during the turn is
        // followed. The fit runs on the reduced picture; only the drawing is done at the larger
        // size.
        const BackdropModel model = FitBackdrop(small.View());
        if (!model.fitted) {
            error = "no plain backdrop could be found around the product";
            return false;
        }
        // At the scale asked, as the codec would size a plate read at it.
        DrawBackdrop(model, static_cast<int>(std::ceil(width_ * scale - 1e-9)),
                     static_cast<int>(std::ceil(height_ * scale - 1e-9)), plate);
        return true;
    }
    if (plates_->perFrame) {
        if (!decodeAt(plates_->files[static_cast<std::size_t>(index)], scale, plate, nullptr,
                      error))
            return false;
    } else {
        std::shared_ptr<const RgbImage> one;
        {
            // Held during the decoding too, so a second thread wanting the same plate waits for it
            // instead of decoding it again. A failed decode leaves the entry null, and the next
            // call tries afresh.
            std::lock_guard lock(plates_->mutex);
            auto& slot = plates_->decoded[scale];
            if (!slot) {
                auto made = std::make_shared<RgbImage>();
                if (!decodeAt(plates_->files[0], scale, *made, nullptr, error)) return false;
                slot = made;
            }
            one = slot;
        }
        plate = *one;
    }
    return true;
}

// Settles what the frames of a turn must share, in order: plates checked, frames masked small, one
// threshold chosen, outlying frames masked again, extents joined. `width` and `height` are the
// upright full size of the frames, and there must be at least one source. `region` is replaced
// only when centring is asked for; otherwise it is kept as given. On failure `error` says why and
// the object stays unprepared.
bool TurnCutOut::Prepare(int width, int height, PixelRect& region, std::string& error) {
    width_ = width;
    height_ = height;
    const int n = static_cast<int>(sources_.size());
    std::string frameCamera;
    {
        int w = 0, h = 0;
        if (!pictureSize(sources_[0], w, h, frameCamera, error)) return false;
    }
    // The plates, checked against the frames before any is read whole.
    plates_->files.clear();
    if (!settings_.plate.empty()) {
        const fs::path plate = settings_.plate;
        std::error_code ec;
        if (fs::is_directory(plate, ec)) {
            std::vector<fs::path> found;
            for (const fs::directory_entry& e : fs::directory_iterator(plate, ec))
                if (e.is_regular_file(ec) && isJpegName(e.path())) found.push_back(e.path());
            // Directory order is unspecified, and plates are matched to frames by position alone:
            // plate i serves frame i, so the order has to be fixed here.
            std::sort(found.begin(), found.end());
            if (static_cast<int>(found.size()) < n) {
                error = "the plate folder " + plate.string() + " holds " +
                        std::to_string(found.size()) + " pictures, fewer than the turn's " +
                        std::to_string(n) + " frames";
                return false;
            }
            // Surplus plates are dropped from the end: with 40 plates for 36 frames, the first 36
            // are used.
            found.resize(static_cast<std::size_t>(n));
            plates_->files = std::move(found);
            plates_->perFrame = true;
        } else if (fs::is_regular_file(plate, ec)) {
            plates_->files = {plate};
            plates_->perFrame = false;
        } else {
            error = "no plate " + plate.string();
            return false;
        }
        for (const fs::path& p : plates_->files) {
            int w = 0, h = 0;
            std::string camera;
            if (!pictureSize(p, w, h, camera, error)) return false;
            if (w != width || h != height) {
                error = "the plate " + p.string() + " is " + std::to_string(w) + " x " +
                        std::to_string(h) + " pixels, the frames " + std::to_string(width) + " x " +
                        std::to_string(height) + ": take the plate with the same settings";
                return false;
            }
            // Compared with the first frame's camera, and only when both names are known; a plate
            // whose tags were stripped is let through.
            if (!camera.empty() && !frameCamera.empty() && camera != frameCamera) {
                error = "the plate " + p.string() + " was taken with " + camera +
                        ", the frames with " + frameCamera;
                return false;
            }
        }
    }

    // The first pass: every frame small, masked on its own noise.
    const double k = CoarseScale(width, height);
    // Frame and plate are both brought to exactly this size, as CoarseCutOut needs equal ones. At
    // 1/8 a frame 6001 wide decodes to 751 but is masked at 750, because the codec rounds up and
    // this rounds to nearest.
    const int cw = std::max(1, static_cast<int>(std::lround(width * k))),
              ch = std::max(1, static_cast<int>(std::lround(height * k)));
    facts_.assign(static_cast<std::size_t>(n), {});
    std::vector<CoarseMask> masks(static_cast<std::size_t>(n));
    std::vector<std::string> errors(static_cast<std::size_t>(n));
    auto firstPass = [&](int i, double threshold, CoarseMask& m, std::string& why) {
        RgbImage decoded, frame, plate;
        if (!decodeAt(sources_[static_cast<std::size_t>(i)], k, decoded, nullptr, why))
            return false;
        reduceTo(decoded.View(), cw, ch, frame);
        if (!plateAt(i, k, decoded.View(), plate, why)) return false;
        RgbImage smallPlate;
        reduceTo(plate.View(), cw, ch, smallPlate);
        CutOutChoices choices;
        choices.threshold = threshold;
        // The extents need no finer edge, nor the edge's colours.
        choices.refineWithGrabCut = false;
        choices.forEdge = false;
        m = CoarseCutOut(frame.View(), smallPlate.View(), choices);
        return true;
    };
    // The frames are masked on both cores, each into its own slot; the
    // first frame that fails (in the turn's order) is the one reported, so
    // only the frames after it are left undone.
    std::atomic<int> firstFailed{n};
    // Masks the listed frames and returns false with the earliest failure in `error`. `which` must
    // be ascending. The second run can reuse the error slots, since it is reached only if the
    // first left them empty.
    auto pass = [&](const std::vector<int>& which, double threshold) {
        firstFailed = n;
        OnTwoCores(
            static_cast<std::int32_t>(which.size()), kTwoCoresFromBytes,
            [&](std::int32_t first, std::int32_t last, int) {
                for (std::int32_t j = first; j < last; ++j) {
                    const int i = which[static_cast<std::size_t>(j)];
                    // A frame after a known failure cannot change what is reported, and as the
                    // list ascends, neither can the rest of this range. Earlier frames still run,
                    // which keeps the reported frame independent of the threads' timing.
                    if (i > firstFailed.load()) return;
                    const auto slot = static_cast<std::size_t>(i);
                    // Cancelling is treated as a failure of this frame: the filled slot makes the
                    // next line skip the masking and fall through to the bookkeeping below.
                    if (cancel_ && cancel_->load()) errors[slot] = "cancelled";
                    if (errors[slot].empty() && firstPass(i, threshold, masks[slot], errors[slot]))
                        continue;
                    // Lowers firstFailed to i unless it is already lower. A failed exchange
                    // reloads `seen`, so when frames 7 and 3 fail at the same moment, 3 remains
                    // whichever thread comes first.
                    int seen = firstFailed.load();
                    while (i < seen && !firstFailed.compare_exchange_weak(seen, i)) {
                    }
                }
            });
        const int failed = firstFailed.load();
        if (failed == n) return true;
        error = errors[static_cast<std::size_t>(failed)];
        return false;
    };
    std::vector<int> all(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) all[static_cast<std::size_t>(i)] = i;
    if (!pass(all, 0)) return false;
    std::vector<double> thresholds;
    for (int i = 0; i < n; ++i) {
        const double t = ThresholdForNoise(masks[static_cast<std::size_t>(i)].noise);
        // This records the frame's own threshold, and it stays so even if the frame is masked
        // again with the turn's.
        facts_[static_cast<std::size_t>(i)].threshold = t;
        thresholds.push_back(t);
    }
    // One threshold for the turn: the frames' middle one.
    std::vector<double> sorted = thresholds;
    std::sort(sorted.begin(), sorted.end());
    // The middle value is not dragged along by a few noisy frames as a mean would be. With an even
    // count the upper of the two is taken: of 36 frames, the 19th smallest.
    threshold_ = sorted[sorted.size() / 2];
    // The frames whose own threshold is off the turn's are masked again with it.
    std::vector<int> again;
    // Half a level of difference is tolerated: with 12 for the turn, a frame at 12.4 keeps its
    // mask and one at 12.8 is masked again. This saves most of a second pass when the light was
    // steady.
    for (int i = 0; i < n; ++i)
        if (std::abs(thresholds[static_cast<std::size_t>(i)] - threshold_) > 0.5)
            again.push_back(i);
    if (!again.empty() && !pass(again, threshold_)) return false;
    double axisSum = 0;
    // Started at the opposite ends, so that the first frame's extent replaces both.
    double top = height, bottom = 0;
    for (int i = 0; i < n; ++i) {
        const CoarseMask& m = masks[static_cast<std::size_t>(i)];
        FrameFacts& f = facts_[static_cast<std::size_t>(i)];
        const std::string name = sources_[static_cast<std::size_t>(i)].filename().string();
        const double share = static_cast<double>(m.area) / (static_cast<double>(cw) * ch);
        f.area = share;
        if (share < kLeastShare) {
            error = "nothing found in frame " + std::to_string(i + 1) + " (" + name +
                    "): it does not stand out from the " +
                    (plates_->files.empty() ? "backdrop" : "plate");
            return false;
        }
        if (share > kMostShare || m.touchesAllEdges) {
            error = "the product fills the whole of frame " + std::to_string(i + 1) + " (" + name +
                    "): no background is left to cut it out from";
            return false;
        }
        // Back from reduced cells to full-size pixels: with k = 1/8, a left edge at cell 100
        // becomes 800.
        f.left = m.left / k;
        f.right = m.right / k;
        f.top = m.top / k;
        f.bottom = m.bottom / k;
        axisSum += (f.left + f.right) / 2;
        top = std::min(top, f.top);
        bottom = std::max(bottom, f.bottom);
    }
    axis_ = axisSum / n;
    // One slot a frame, made before composing starts; compose fills them in without ever resizing
    // the vector.
    maskShare_.assign(static_cast<std::size_t>(n), 0);
    if (settings_.centre) {
        // Half the square's side before the margin: half the joint height, or the farthest reach
        // from the axis to either side if that is more. With top 800, bottom 3200, axis 3000 and
        // edges at 1700 and 4200, it is max(1200, 1300, 1200) = 1300.
        double half = (bottom - top) / 2;
        for (const FrameFacts& f : facts_) half = std::max({half, axis_ - f.left, f.right - axis_});
        // The margin is a percentage of the finished side, left at both ends, and must stay below
        // 50. With half = 1300 and a margin of 5, the side is 2600 / 0.9, rounded to 2889, and x
        // becomes 3000 - 1444.5, rounded to 1556. The square may reach past the frame, which
        // Composite fills.
        const double side = 2 * half / (1 - 2 * settings_.margin / 100);
        const int s = std::max(2, static_cast<int>(std::lround(side)));
        region.x = static_cast<int>(std::lround(axis_ - s / 2.0));
        region.y = static_cast<int>(std::lround((top + bottom) / 2 - s / 2.0));
        region.width = s;
        region.height = s;
    }
    // Kept for Preview, which composes the same crop as the export. `prepared_` is set last, so a
    // failed Prepare is run again by the next preview.
    region_ = region;
    prepared_ = true;
    return true;
}

// Cuts out one frame, decoded at `scale`, and leaves the crop in `colour` and `coverage`; `region`
// is in full-size pixels. Relies on the size, threshold and plates from Prepare. The working
// pictures are per thread, so calls for different frames do not share them.
bool TurnCutOut::compose(int index, const RgbView& decoded, double scale, const PixelRect& region,
                         RgbImage& colour, std::vector<std::uint8_t>& coverage,
                         std::string& error) const {
    thread_local RgbImage plate, smallFrame, smallPlate;
    const double k = CoarseScale(width_, height_);
    // The plate is read only along the edge: on camera-size frames it is
    // read at half the frame's scale (a quarter of the memory), with the
    // coarse mask's scale as the least; smaller frames take it whole.
    double plateScale = scale;
    // Takes the largest eighth that is at most half the frame's scale and at least k. A 6000 x
    // 4000 frame at scale 1 with k = 1/8 gets its plate at 4/8. If no eighth meets both limits,
    // the plate keeps the frame's scale.
    if (static_cast<long long>(decoded.width) * decoded.height >= 8'000'000)
        for (int eighths = 8; eighths >= 1; --eighths)
            if (eighths / 8.0 <= scale / 2 + 1e-9 && eighths / 8.0 >= k - 1e-9) {
                plateScale = eighths / 8.0;
                break;
            }
    if (!plateAt(index, plateScale, decoded, plate, error)) return false;
    // The same reduced size as in Prepare, whatever scale the frame was decoded at, so the turn's
    // threshold is applied at the scale it was measured at.
    const int cw = std::max(1, static_cast<int>(std::lround(width_ * k))),
              ch = std::max(1, static_cast<int>(std::lround(height_ * k)));
    reduceTo(decoded, cw, ch, smallFrame);
    reduceTo(plate.View(), cw, ch, smallPlate);
    CutOutChoices choices;
    // Only the threshold is set: unlike the first pass, this one keeps GrabCut and the edge
    // colours on, which RefineEdge and Composite rely on.
    choices.threshold = threshold_;
    const CoarseMask coarse = CoarseCutOut(smallFrame.View(), smallPlate.View(), choices);
    thread_local std::vector<std::uint8_t> alpha;
    RefineEdge(coarse, decoded, plate.View(), threshold_, alpha);
    if (index < static_cast<int>(maskShare_.size())) {
        // Covered is coverage 128 or more: a byte's top bit, eight bytes a step.
        long long covered = 0;
        std::size_t i = 0;
        for (; i + 8 <= alpha.size(); i += 8) {
            std::uint64_t word;
            // Copied rather than read through a cast pointer, which would break the aliasing
            // rules. Byte order is of no matter, as the bits are only counted; the loop below
            // takes the last seven bytes or fewer.
            std::memcpy(&word, alpha.data() + i, 8);
            covered += std::popcount(word & 0x8080808080808080ull);
        }
        for (; i < alpha.size(); ++i) covered += alpha[i] >> 7;
        maskShare_[static_cast<std::size_t>(index)] = static_cast<double>(covered) / alpha.size();
    }
    const Backdrop backdrop = settings_.background == SpinBackground::White ? Backdrop::White
                              : settings_.background == SpinBackground::Transparent
                                  ? Backdrop::Transparent
                                  : Backdrop::Keep;
    // Rounded outwards at both ends so that no part of the region is lost: x = 1555 and width 2889
    // at 1/2 give 777 to 2222. Floor also does this for a region starting left of the frame, where
    // a plain cast would round -1.5 to -1.
    const int x0 = static_cast<int>(std::floor(region.x * scale)),
              y0 = static_cast<int>(std::floor(region.y * scale));
    const int x1 = static_cast<int>(std::ceil((region.x + region.width) * scale)),
              y1 = static_cast<int>(std::ceil((region.y + region.height) * scale));
    Composite(decoded, plate.View(), alpha, coarse, backdrop, settings_.shadow, x0, y0,
              std::max(1, x1 - x0), std::max(1, y1 - y0), colour, coverage);
    return true;
}

// Composes the frame once, then derives from it the published size and the small one. With
// transparency it resizes colour and coverage apart and fills the straight colour, the alpha and a
// version on white; otherwise only `full` and `small` are filled.
bool TurnCutOut::Frame(int index, const RgbView& decoded, const SpinFrameSize& size,
                       SpinStageFrame& out, std::string& error) const {
    thread_local RgbImage colour, alphaIn, alphaOut;
    thread_local std::vector<std::uint8_t> coverage;
    if (!compose(index, decoded, size.scale, size.region, colour, coverage, error)) return false;
    // On white or the frame's own background the resized picture is the
    // frame as published: made in place, not copied there.
    thread_local RgbImage premultiplied;
    const bool transparent = settings_.background == SpinBackground::Transparent;
    RgbImage& frame = transparent ? premultiplied : out.full;
    // For transparency the colour is resized while still premultiplied, so pixels without coverage
    // add nothing to the edge. Resizing straight colour would blend in whatever value lies outside
    // the product.
    ResampleLanczos3(colour.View(), 0, 0, colour.width, colour.height, size.outWidth,
                     size.outHeight, frame);
    if (transparent) {
        // The coverage resized as a grey picture, then the colour taken out of
        // its premultiplied form.
        alphaIn.width = colour.width;
        alphaIn.height = colour.height;
        alphaIn.pixels.resize(coverage.size() * 3);
        for (std::size_t i = 0; i < coverage.size(); ++i)
            alphaIn.pixels[3 * i] = alphaIn.pixels[3 * i + 1] = alphaIn.pixels[3 * i + 2] =
                coverage[i];
        ResampleLanczos3(alphaIn.View(), 0, 0, alphaIn.width, alphaIn.height, size.outWidth,
                         size.outHeight, alphaOut);
        // The smaller sets are JPEG: the premultiplied colour on white.
        out.full.width = frame.width;
        out.full.height = frame.height;
        out.full.pixels.resize(frame.pixels.size());
        // Adds the white that the coverage lets through: premultiplied 100 at coverage 128 gives
        // 100 + 127 = 227. `i / 3 * 3` is the pixel's first channel (7 becomes 6). The cap is
        // needed because Lanczos can overshoot, and the two pictures are resized separately.
        for (std::size_t i = 0; i < frame.pixels.size(); ++i)
            out.full.pixels[i] = static_cast<std::uint8_t>(
                std::min(255, frame.pixels[i] + 255 - alphaOut.pixels[i / 3 * 3]));
        out.colour.width = frame.width;
        out.colour.height = frame.height;
        out.colour.pixels.resize(frame.pixels.size());
        out.alpha.resize(static_cast<std::size_t>(frame.width) * frame.height);
        // Divides the coverage out again, rounding to nearest through a / 2: value 100 at coverage
        // 128 gives (25500 + 64) / 128 = 199. Coverage 0 has no colour to recover and is written
        // as black, and an overshoot of the value above its coverage is held at 255.
        for (std::size_t i = 0; i < out.alpha.size(); ++i) {
            const int a = alphaOut.pixels[3 * i];
            out.alpha[i] = static_cast<std::uint8_t>(a);
            for (int c = 0; c < 3; ++c) {
                const int v = frame.pixels[3 * i + c];
                out.colour.pixels[3 * i + c] =
                    static_cast<std::uint8_t>(a > 0 ? std::min(255, (v * 255 + a / 2) / a) : 0);
            }
        }
        ResampleLanczos3(out.colour.View(), 0, 0, frame.width, frame.height, size.smallWidth,
                         size.smallHeight, out.small);
        RgbImage smallAlpha;
        ResampleLanczos3(alphaOut.View(), 0, 0, alphaOut.width, alphaOut.height, size.smallWidth,
                         size.smallHeight, smallAlpha);
        out.smallAlpha.resize(static_cast<std::size_t>(size.smallWidth) * size.smallHeight);
        for (std::size_t i = 0; i < out.smallAlpha.size(); ++i)
            out.smallAlpha[i] = smallAlpha.pixels[3 * i];
        return true;
    }
    // Emptied so that an `out` used before for a transparent frame does not carry its colour and
    // alpha along.
    out.colour = {};
    out.alpha.clear();
    ResampleLanczos3(frame.View(), 0, 0, frame.width, frame.height, size.smallWidth,
                     size.smallHeight, out.small);
    return true;
}

// Shows one frame as the export would cut it, with its long edge about `longEdge`. `index` counts
// from 0, while the message counts from 1. The first call is slow, as Prepare has to mask the
// whole turn to find the threshold and the crop.
bool TurnCutOut::Preview(int index, int longEdge, RgbImage& colour,
                         std::vector<std::uint8_t>& coverage, std::string& error) {
    if (index < 0 || index >= static_cast<int>(sources_.size())) {
        error = "no frame " + std::to_string(index + 1);
        return false;
    }
    if (!prepared_) {
        int w = 0, h = 0;
        std::string camera;
        if (!pictureSize(sources_[0], w, h, camera, error)) return false;
        // The starting crop comes from the settings; Prepare receives it by reference and
        // overwrites it when centring.
        region_ = SpinCropRect(settings_, w, h);
        if (!Prepare(w, h, region_, error)) return false;
    }
    // Decoded at the smallest scale that still holds the preview.
    double scale = 1;
    // Tried from the smallest picture up: for a region of 2889 and a preview of 400, 1/8 gives
    // 361, too small, and 1/4 gives 722, which is taken. If even 1/2 falls short, the frame is
    // decoded whole.
    for (const int d : {8, 4, 2})
        if (std::max(region_.width, region_.height) / d >= longEdge) {
            scale = 1.0 / d;
            break;
        }
    RgbImage decoded;
    if (!decodeAt(sources_[static_cast<std::size_t>(index)], scale, decoded, nullptr, error))
        return false;
    RgbImage full;
    std::vector<std::uint8_t> fullCoverage;
    if (!compose(index, decoded.View(), scale, region_, full, fullCoverage, error)) return false;
    int w = 0, h = 0;
    SpinOutputSize(full.width, full.height, longEdge, true, w, h);
    ResampleLanczos3(full.View(), 0, 0, full.width, full.height, w, h, colour);
    coverage.clear();
    // Coverage is resized as a grey RGB picture, as in Frame, because the resampler works on three
    // channels. When compose gives none, the caller gets an empty vector.
    if (!fullCoverage.empty()) {
        RgbImage grey, small;
        grey.width = full.width;
        grey.height = full.height;
        grey.pixels.resize(fullCoverage.size() * 3);
        for (std::size_t i = 0; i < fullCoverage.size(); ++i)
            grey.pixels[3 * i] = grey.pixels[3 * i + 1] = grey.pixels[3 * i + 2] = fullCoverage[i];
        ResampleLanczos3(grey.View(), 0, 0, grey.width, grey.height, w, h, small);
        coverage.resize(static_cast<std::size_t>(w) * h);
        for (std::size_t i = 0; i < coverage.size(); ++i) coverage[i] = small.pixels[3 * i];
    }
    return true;
}

SpinExportResult ExportCutOutSpin(const std::vector<fs::path>& sources, const fs::path& toFolder,
                                  const SpinSettings& settings, const SpinProgress& progress,
                                  const std::atomic<bool>* cancel) {
    if (!SpinNeedsCutOut(settings) || sources.empty())
        return ExportSpin(sources, toFolder, settings, progress, cancel);
    // The stage lives on this stack frame and is lent to the export by pointer, so it lasts
    // exactly as long as the call.
    TurnCutOut stage(sources, settings, cancel);
    return ExportSpin(sources, toFolder, settings, progress, cancel, &stage);
}

SpinExportResult ExportCutOutSpinRows(const std::vector<std::vector<fs::path>>& rows,
                                      const fs::path& toFolder, const SpinSettings& settings,
                                      const SpinProgress& progress,
                                      const std::atomic<bool>* cancel) {
    // The stage takes the frames as the export numbers them: row after row.
    std::vector<fs::path> sources;
    // With two rows of 36, the second row's first frame becomes index 36. The stage finds its
    // source and its plate by that running number, so one threshold, axis and crop serve all rows
    // together.
    for (const std::vector<fs::path>& row : rows)
        sources.insert(sources.end(), row.begin(), row.end());
    if (!SpinNeedsCutOut(settings) || sources.empty())
        return ExportSpinRows(rows, toFolder, settings, progress, cancel);
    TurnCutOut stage(sources, settings, cancel);
    return ExportSpinRows(rows, toFolder, settings, progress, cancel, &stage);
}

}  // namespace korva::imaging::cutout
