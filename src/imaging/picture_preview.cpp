/*
 * Keeps a reduced copy of a picture in a folder beside it, so that showing it need not decode the
 * JPEG again. Making one runs from the file's stamp through the cover decode and the scaling to a
 * small header followed by zstd-compressed line differences. Reading runs the other way and
 * accepts a preview only while its stored stamp equals the picture file's present one. A
 * background worker makes queued previews one at a time; its queue, flags and count are shared
 * under one mutex, with one condition variable for both the worker and those waiting for it.
 */
#include "imaging/picture_preview.h"

#include <sched.h>
#include <sys/stat.h>
#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/atomic_file.h"
#include "imaging/cover_decode.h"
#include "imaging/jpeg_codec.h"

namespace korva::imaging {

namespace fs = std::filesystem;

namespace {

// The reader turns away a file that begins otherwise, so changing these bytes turns every stored
// preview into a missing one.
constexpr char kMagic[8] = {'K', 'O', 'R', 'V', 'A', 'P', 'V', '1'};
// magic, preview width and height, picture width and height, the stamp (five
// 64-bit words), the compressed length.
constexpr std::size_t kHeaderBytes = 8 + 4 * 4 + 5 * 8 + 8;
// The most a preview may hold: larger sizes are no preview of this program's.
constexpr int kLargestSide = 16384;

// The put and get helpers store the lowest byte first whatever the machine's own order, and move
// the caller's pointer on, so the order of the calls is the file's layout. The value 300 is
// written as 2C 01 00 00.
void put32(std::uint8_t*& at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) *at++ = static_cast<std::uint8_t>(v >> (8 * i));
}
void put64(std::uint8_t*& at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) *at++ = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t get32(const std::uint8_t*& at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(*at++) << (8 * i);
    return v;
}
std::uint64_t get64(const std::uint8_t*& at) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(*at++) << (8 * i);
    return v;
}

std::int64_t ns(const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Checked before sides read from a file are multiplied: the largest frame allowed is 16384 × 16384
// × 3 = 805,306,368 bytes, so a garbled header cannot ask for more.
bool sane(int width, int height) {
    return width > 0 && height > 0 && width <= kLargestSide && height <= kLargestSide;
}

}  // namespace

// The suffix is added to the full name, not put in place of the extension, so a.jpg and a.png in
// one folder get different previews.
fs::path PreviewPathOf(const fs::path& picture) {
    fs::path name = picture.filename();
    name += ".preview";
    return picture.parent_path() / kPreviewFolder / name;
}

// The change time and inode are there for replacements that the size and modification time would
// miss, such as a file whose modification time was set back. A missing file, or anything but a
// regular file, has no stamp.
std::optional<PictureStamp> PictureStampOf(const fs::path& picture) {
    struct stat st {};
    if (::stat(picture.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return PictureStamp{static_cast<std::uint64_t>(st.st_size), ns(st.st_mtim), ns(st.st_ctim),
                        static_cast<std::uint64_t>(st.st_ino),
                        static_cast<std::uint64_t>(st.st_dev)};
}

QSize PreviewSizeFor(QSize picture, QSize view) {
    if (picture.isEmpty()) return {};
    const CoverScale s = ScaleToCover(picture, view);
    // The cover decode's size, as the codec rounds it (up).
    const QSize cover((picture.width() * s.num + s.denom - 1) / s.denom,
                      (picture.height() * s.num + s.denom - 1) / s.denom);
    // With no view to fill, the cover decode's size stands.
    if (view.isEmpty()) return cover;
    const QSize just = picture.scaled(view, Qt::KeepAspectRatioByExpanding);
    // The exact covering size is taken only when it is smaller on both sides, so a cover is never
    // enlarged. For a 6000 × 4000 picture and a 1920 × 1080 view it is 1920 × 1280, which wins
    // over a cover of 2250 × 1500.
    return just.width() < cover.width() && just.height() < cover.height() ? just : cover;
}

QImage PreviewFrameOf(const QImage& cover, QSize picture, QSize view) {
    const QSize size = PreviewSizeFor(picture, view);
    if (cover.isNull() || size.isEmpty()) return {};
    // The spin preview's own scaling of a frame to its full-screen view.
    const QImage rgb = cover.format() == QImage::Format_RGB888
                           ? cover
                           : cover.convertToFormat(QImage::Format_RGB888);
    // The target already carries the picture's proportions up to rounding, so the aspect ratio is
    // not worked out a second time.
    return rgb.size() == size ? rgb
                              : rgb.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool WritePreview(const fs::path& picture, const PictureStamp& stamp, QSize pictureSize,
                  const QImage& frame, std::string* error) {
    if (frame.isNull() || frame.format() != QImage::Format_RGB888 ||
        !sane(frame.width(), frame.height()) || pictureSize.isEmpty()) {
        if (error) *error = "no preview to write";
        return false;
    }
    // Lines are packed without QImage's padding to four bytes: a width of 5 takes 15 bytes here
    // and 16 in the image.
    const std::size_t line = static_cast<std::size_t>(frame.width()) * 3;
    const std::size_t raw = line * static_cast<std::size_t>(frame.height());
    // Each line as its difference to the line above: photographs compress far
    // better so, and the read undoes it a whole line at a time.
    thread_local std::vector<std::uint8_t> deltas, file;
    deltas.resize(raw);
    for (int y = 0; y < frame.height(); ++y) {
        const std::uint8_t* row = frame.constScanLine(y);
        std::uint8_t* out = deltas.data() + line * static_cast<std::size_t>(y);
        if (y == 0) {
            std::memcpy(out, row, line);
            continue;
        }
        const std::uint8_t* above = frame.constScanLine(y - 1);
        // The difference wraps at 256 and the reader's sum wraps back: 10 below 250 is stored as
        // 16, and 16 + 250 = 266 gives 10 again.
        for (std::size_t i = 0; i < line; ++i)
            out[i] = static_cast<std::uint8_t>(row[i] - above[i]);
    }
    // Sized for the worst case, with the header's room in front, so that header and compressed
    // data go out as one piece.
    file.resize(kHeaderBytes + ZSTD_compressBound(raw));
    thread_local ZSTD_CCtx* context = ZSTD_createCCtx();
    if (!context) {
        if (error) *error = "no zstd context";
        return false;
    }
    // The context lives as long as the thread, so settings and any unfinished state of the last
    // use are cleared first.
    ZSTD_CCtx_reset(context, ZSTD_reset_session_and_parameters);
    ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, 1);
    // With the checksum stored, the decompressor reports altered contents as an error instead of
    // returning wrong pixels.
    ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
    const std::size_t packed = ZSTD_compress2(context, file.data() + kHeaderBytes,
                                              file.size() - kHeaderBytes, deltas.data(), raw);
    if (ZSTD_isError(packed)) {
        if (error)
            *error = std::string("cannot compress the preview: ") + ZSTD_getErrorName(packed);
        return false;
    }
    // The header is filled in last because it holds the compressed length. readPreview takes the
    // fields in this same order, so the two must change together.
    std::uint8_t* at = file.data();
    std::memcpy(at, kMagic, sizeof kMagic);
    at += sizeof kMagic;
    put32(at, static_cast<std::uint32_t>(frame.width()));
    put32(at, static_cast<std::uint32_t>(frame.height()));
    put32(at, static_cast<std::uint32_t>(pictureSize.width()));
    put32(at, static_cast<std::uint32_t>(pictureSize.height()));
    put64(at, stamp.size);
    put64(at, static_cast<std::uint64_t>(stamp.modifiedNs));
    put64(at, static_cast<std::uint64_t>(stamp.changedNs));
    put64(at, stamp.inode);
    put64(at, stamp.device);
    put64(at, packed);
    const fs::path target = PreviewPathOf(picture);
    std::error_code ec;
    // Makes one level only, so the picture's own folder must exist; a preview folder already there
    // is no error.
    fs::create_directory(target.parent_path(), ec);
    if (ec) {
        if (error) *error = "cannot make " + target.parent_path().string() + ": " + ec.message();
        return false;
    }
    // A preview is made again from its picture whenever it is lost: it need
    // not wait for the disk.
    return core::WriteFileAtomically(
        target, std::string_view(reinterpret_cast<const char*>(file.data()), kHeaderBytes + packed),
        error, core::Durability::Scratch);
}

namespace {
// A fresh preview at least `least`, and at least PreviewSizeFor its picture
// and `view` when a view is given.
bool readPreview(const fs::path& picture, QSize least, QSize view, QImage& out,
                 QSize* pictureSize) {
    const std::optional<PictureStamp> now = PictureStampOf(picture);
    if (!now) return false;
    thread_local std::vector<std::uint8_t> storage;
    std::span<const std::uint8_t> bytes;
    // The length is tested before anything is taken from the header, since the get helpers check
    // no bounds.
    if (!core::ReadWholeFileInto(PreviewPathOf(picture), storage, &bytes, nullptr) ||
        bytes.size() < kHeaderBytes || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return false;
    const std::uint8_t* at = bytes.data() + sizeof kMagic;
    const int width = static_cast<int>(get32(at)), height = static_cast<int>(get32(at));
    const int pictureWidth = static_cast<int>(get32(at)),
              pictureHeight = static_cast<int>(get32(at));
    PictureStamp made;
    made.size = get64(at);
    made.modifiedNs = static_cast<std::int64_t>(get64(at));
    made.changedNs = static_cast<std::int64_t>(get64(at));
    made.inode = get64(at);
    made.device = get64(at);
    const std::uint64_t packed = get64(at);
    // The compressed length must be exactly what follows the header, which catches a file cut
    // short or added to. A side too large for int turns negative and fails the size test.
    if (!(made == *now) || !sane(width, height) || !sane(pictureWidth, pictureHeight) ||
        packed != bytes.size() - kHeaderBytes)
        return false;
    // This has to wait until the header is read, because the size a view needs depends on the full
    // picture's size.
    if (!view.isEmpty())
        least = least.expandedTo(PreviewSizeFor({pictureWidth, pictureHeight}, view));
    if (width < least.width() || height < least.height()) return false;
    const std::size_t line = static_cast<std::size_t>(width) * 3;
    const std::size_t raw = line * static_cast<std::size_t>(height);
    thread_local std::vector<std::uint8_t> deltas;
    deltas.resize(raw);
    thread_local ZSTD_DCtx* context = ZSTD_createDCtx();
    if (!context) return false;
    const std::size_t got = ZSTD_decompressDCtx(context, deltas.data(), raw, at, packed);
    if (ZSTD_isError(got) || got != raw) return false;
    const QSize size(width, height);
    // The caller's image is reused when it fits and nobody else shares its pixels; writing to a
    // shared one would first copy it. All checks of the file come before this move, so a failed
    // read leaves `out` as it was.
    QImage image = out.size() == size && out.format() == QImage::Format_RGB888 && out.isDetached()
                       ? std::move(out)
                       : NewFrame(size);
    if (image.isNull()) return false;
    // Must run from the top down: each line is restored from the finished line above it.
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = image.scanLine(y);
        const std::uint8_t* in = deltas.data() + line * static_cast<std::size_t>(y);
        if (y == 0) {
            std::memcpy(row, in, line);
            continue;
        }
        const std::uint8_t* above = image.constScanLine(y - 1);
        for (std::size_t i = 0; i < line; ++i) row[i] = static_cast<std::uint8_t>(in[i] + above[i]);
    }
    out = std::move(image);
    if (pictureSize) *pictureSize = QSize(pictureWidth, pictureHeight);
    return true;
}

}  // namespace

bool ReadPreview(const fs::path& picture, QSize least, QImage& out, QSize* pictureSize) {
    return readPreview(picture, least, {}, out, pictureSize);
}

// The least size of one pixel leaves the decision to the view; with an empty view, any fresh
// preview will do.
bool ReadPreviewFor(const fs::path& picture, QSize view, QImage& out) {
    return readPreview(picture, QSize(1, 1), view, out, nullptr);
}

bool MakePreview(const fs::path& picture, QSize view, std::string* error) {
    // Taken before the bytes are read and compared again after decoding, so that a preview is not
    // stored under the stamp of a file that changed in between. A file gone by then has no stamp
    // and counts as changed.
    const std::optional<PictureStamp> before = PictureStampOf(picture);
    if (!before) {
        if (error) *error = "no file " + picture.string();
        return false;
    }
    thread_local std::vector<std::uint8_t> storage;
    std::span<const std::uint8_t> bytes;
    if (!core::ReadWholeFileInto(picture, storage, &bytes, error)) return false;
    if (!LooksLikeJpeg(bytes)) {
        if (error) *error = picture.string() + " is no JPEG";
        return false;
    }
    thread_local QImage cover;
    bool clean = false;
    if (!DecodeJpegToCover(bytes, view, cover, error, &clean)) return false;
    // The decode can succeed with `clean` still false; a preview made from that would hide the
    // damage from whoever is shown it.
    if (!clean) {
        if (error) *error = picture.string() + " is damaged or cut short";
        return false;
    }
    // The bytes read are the file the stamp describes only if nothing changed it meanwhile.
    if (PictureStampOf(picture) != before) {
        if (error) *error = picture.string() + " changed while it was read";
        return false;
    }
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    // The cover is already reduced, so the full size that the preview records comes from the JPEG
    // header.
    if (!ReadThreadHeader(bytes, width, height, subsampling, colourspace, error)) return false;
    const QImage frame = PreviewFrameOf(cover, QSize(width, height), view);
    return WritePreview(picture, *before, QSize(width, height), frame, error);
}

// Waiting jobs are dropped, but one in progress is finished, so this can block for the length of
// one preview. The join stays outside the lock because the worker needs the mutex to finish its
// job.
PreviewMaker::~PreviewMaker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
}

// Without a cover, the worker reads and decodes the picture itself.
void PreviewMaker::Queue(fs::path picture, QSize view) {
    push(Job{std::move(picture), view, {}, {}, {}});
}

// Saves the second decode when the caller already has the cover. The stamp must belong to the file
// the cover was decoded from: the worker can only compare it with the file as it is then.
void PreviewMaker::Queue(fs::path picture, QSize view, QImage cover, PictureStamp stamp,
                         QSize pictureSize) {
    push(Job{std::move(picture), view, std::move(cover), stamp, pictureSize});
}

void PreviewMaker::push(Job job) {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    // A long backlog holds frames' memory for nothing: the oldest go, and are
    // made again when next they are missed.
    constexpr std::size_t kMostWaiting = 128;
    // With 128 waiting, the next job pushes out the one at the front.
    if (jobs_.size() >= kMostWaiting) jobs_.pop_front();
    jobs_.push_back(std::move(job));
    // The thread starts with the first job, and its loop waits for the mutex until this call lets
    // go. If starting fails, `worker_` stays unjoinable and the next job tries again.
    if (!worker_.joinable()) {
        try {
            worker_ = std::thread([this] { serve(); });
        } catch (const std::system_error&) {
            jobs_.clear();  // no thread to be had: no previews, the pictures are read
            return;
        }
    }
    changed_.notify_all();
}

// On Linux a process id of 0 means the calling thread here, so the program's other threads keep
// their scheduling class. The mutex is held throughout the loop except while a preview is being
// made.
void PreviewMaker::serve() {
    // Only time nobody else wants: the idle class, where the system has it.
    sched_param none{};
    (void)::sched_setscheduler(0, SCHED_IDLE, &none);
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
        if (stopping_) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // Set under the same lock that took the job out; otherwise WaitUntilIdle could see an
        // empty queue and no work while a preview is still to be made.
        busy_ = true;
        lock.unlock();
        bool written = false;
        // An exception leaving the thread's function would end the program. A picture whose stamp
        // no longer matches is passed over and not counted.
        try {
            if (job.cover.isNull()) {
                written = MakePreview(job.picture, job.view, nullptr);
            } else if (PictureStampOf(job.picture) == job.stamp) {
                written =
                    WritePreview(job.picture, job.stamp, job.pictureSize,
                                 PreviewFrameOf(job.cover, job.pictureSize, job.view), nullptr);
            }
        } catch (const std::exception&) {
            // Out of memory for one preview: that picture is read whole instead.
        }
        // Frees the frame's memory before the lock is taken again, so nobody waits on that and it
        // is gone before the worker reports itself idle.
        job.cover = QImage();
        lock.lock();
        busy_ = false;
        if (written) ++made_;
        // Wakes everyone because the worker and the idle waiters share this variable; waking a
        // single thread could pick one whose condition is still false.
        changed_.notify_all();
    }
}

// Also returns once stopping has begun, even if a last job is still running.
void PreviewMaker::WaitUntilIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopping_ || (jobs_.empty() && !busy_); });
}

int PreviewMaker::Made() const {
    std::lock_guard lock(mutex_);
    return made_;
}

}  // namespace korva::imaging
