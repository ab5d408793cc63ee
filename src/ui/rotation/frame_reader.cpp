#include "ui/rotation/frame_reader.h"

#include <exception>
#include <utility>

#include "imaging/cover_decode.h"

namespace korva {

namespace {
// `memory`, when it has the frame's size, is decoded into rather than allocating.
ReadFrame readFrame(const std::string& file, QSize view, QImage memory = {}) {
    ReadFrame f;
    f.picture = std::move(memory);
    f.ok = imaging::ReadPictureToCover(file, view, f.picture, &f.error);
    if (!f.ok) f.picture = QImage();
    return f;
}
}  // namespace

FrameReader::~FrameReader() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (helper_.joinable()) helper_.join();
}

void FrameReader::serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // A frame asked for before stopping is still read: its reader waits for it.
        changed_.wait(lock, [this] { return stopping_ || busy_; });
        if (!busy_) return;
        const std::string file = aheadFile_;
        QImage memory = std::move(aheadMemory_);
        lock.unlock();
        ReadFrame frame;
        try {
            frame = readFrame(file, view_, std::move(memory));
        } catch (const std::exception& e) {
            // Reported as a frame that cannot be read, as on the caller's thread.
            frame.error = e.what();
        }
        lock.lock();
        ahead_ = std::move(frame);
        busy_ = false;
        changed_.notify_all();
    }
}

ReadFrame FrameReader::Read(const std::string& file, const std::string& next) {
    std::unique_lock lock(mutex_);
    // Bounded by one frame's reading.
    changed_.wait(lock, [this] { return !busy_; });
    if (!aheadFile_.empty() && aheadFile_ == file) {
        aheadFile_.clear();
        return remember(std::exchange(ahead_, ReadFrame{}));
    }
    aheadFile_.clear();
    ahead_ = ReadFrame{};
    if (!next.empty()) {
        if (!helper_.joinable()) helper_ = std::thread([this] { serve(); });
        aheadFile_ = next;
        // The frames of a sequence share one size: the helper decodes into
        // memory taken here, so every frame the window keeps comes from this
        // thread's heap and a later load reuses what the last one freed.
        if (!frameSize_.isEmpty()) aheadMemory_ = imaging::NewFrame(frameSize_);
        busy_ = true;
        lock.unlock();
        changed_.notify_all();
    } else {
        lock.unlock();
    }
    return remember(readFrame(file, view_));
}

ReadFrame FrameReader::remember(ReadFrame frame) {
    if (frame.ok) frameSize_ = frame.picture.size();
    return frame;
}

}  // namespace korva
