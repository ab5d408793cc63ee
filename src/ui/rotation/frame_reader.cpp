#include "ui/rotation/frame_reader.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

#include "imaging/cover_decode.h"
#include "imaging/image_formats.h"
#include "imaging/picture_preview.h"
#include "imaging/two_cores.h"

namespace korva::ui {

namespace {
// `memory`, when it has the frame's size, is decoded into rather than allocating.
ReadFrame readFrame(const std::string& file, QSize view, imaging::PreviewMaker* previews,
                    QImage memory = {}) {
    ReadFrame f;
    f.picture = std::move(memory);
    if (imaging::ReadPreviewFor(file, view, f.picture)) {
        f.ok = f.fromPreview = true;
        return f;
    }
    const std::optional<imaging::PictureStamp> stamp = imaging::PictureStampOf(file);
    bool clean = false;
    QSize pictureSize;
    f.ok = imaging::ReadPictureToCover(file, view, f.picture, &f.error, &clean, &pictureSize);
    if (!f.ok) f.picture = QImage();
    // The preview is made of the frame just read, nothing decoded again.
    if (f.ok && clean && stamp && previews)
        previews->Queue(file, view, f.picture, *stamp, pictureSize);
    return f;
}
}  // namespace

int FrameReader::DefaultHelpers() {
    return std::clamp(imaging::UsableCores() - 1, 1, kMostHelpers);
}

FrameReader::FrameReader(QSize view, int helpers, imaging::PreviewMaker* previews)
    : view_(view), helperCount_(std::clamp(helpers, 1, kMostHelpers)), previews_(previews) {}

FrameReader::~FrameReader() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& helper : helpers_) helper.join();
}

void FrameReader::serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
        std::shared_ptr<Ahead> job;
        changed_.wait(lock, [&] {
            if (stopping_) return true;
            for (const auto& a : ahead_)
                if (!a->started) {
                    job = a;
                    return true;
                }
            return false;
        });
        if (!job) return;  // stopping: nobody waits for frames not yet started
        job->started = true;
        const std::string file = job->file;
        QImage memory = std::move(job->memory);
        lock.unlock();
        ReadFrame frame;
        try {
            frame = readFrame(file, view_, previews_, std::move(memory));
        } catch (const std::exception& e) {
            // Reported as a frame that cannot be read, as on the caller's thread.
            frame.error = e.what();
        }
        lock.lock();
        job->frame = std::move(frame);
        job->done = true;
        changed_.notify_all();
    }
}

ReadFrame FrameReader::Read(const std::string& file, const std::vector<std::string>& upcoming) {
    std::unique_lock lock(mutex_);
    std::shared_ptr<Ahead> mine;
    const auto wanted =
        upcoming.begin() +
        std::min<std::ptrdiff_t>(helperCount_, static_cast<std::ptrdiff_t>(upcoming.size()));
    for (auto it = ahead_.begin(); it != ahead_.end();) {
        if ((*it)->file == file && !mine) {
            mine = *it;
            it = ahead_.erase(it);
        } else if (std::find(upcoming.begin(), wanted, (*it)->file) == wanted) {
            it = ahead_.erase(it);  // a helper reading it lets it go when done
        } else {
            ++it;
        }
    }
    // The caller reads one frame of every round and the helpers the others:
    // a frame read ahead is handed over without starting more, so the next
    // frame asked for is the caller's own again and no core waits on another.
    // The frames of a sequence share one size: the helpers decode into memory
    // taken here, so every frame the window keeps comes from this thread's heap
    // and a later load reuses what the last one freed.
    bool added = false;
    for (auto f = upcoming.begin(); !mine && f != wanted; ++f) {
        if (f->empty() || *f == file) continue;
        const bool inFlight =
            std::any_of(ahead_.begin(), ahead_.end(), [&](const auto& a) { return a->file == *f; });
        if (inFlight) continue;
        auto a = std::make_shared<Ahead>();
        a->file = *f;
        if (!frameSize_.isEmpty()) a->memory = imaging::NewFrame(frameSize_);
        ahead_.push_back(std::move(a));
        added = true;
    }
    if (added) {
        // The helpers may read frames of other formats through Qt's readers.
        imaging::ReadyImageFormats();
        try {
            while (static_cast<int>(helpers_.size()) <
                   std::min<int>(helperCount_, static_cast<int>(ahead_.size())))
                helpers_.emplace_back([this] { serve(); });
        } catch (const std::system_error&) {
            // No thread to be had: with no helper at all, the caller reads every frame.
            if (helpers_.empty()) ahead_.clear();
        }
        changed_.notify_all();
    }
    QImage memory;
    if (mine && mine->started) {
        // Bounded by one frame's reading.
        changed_.wait(lock, [&] { return mine->done; });
        return remember(std::move(mine->frame));
    }
    // Not read ahead, or still waiting for a helper: read here, now.
    if (mine) memory = std::move(mine->memory);
    lock.unlock();
    return remember(readFrame(file, view_, previews_, std::move(memory)));
}

ReadFrame FrameReader::remember(ReadFrame frame) {
    if (frame.ok) frameSize_ = frame.picture.size();
    return frame;
}

}  // namespace korva::ui
