#include "ui/rotation/frame_reader.h"

#include <exception>
#include <utility>

#include "imaging/cover_decode.h"

namespace korva {

namespace {
ReadFrame readFrame(const std::string& file, QSize view) {
    ReadFrame f;
    f.ok = imaging::ReadPictureToCover(file, view, f.picture, &f.error);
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
        lock.unlock();
        ReadFrame frame;
        try {
            frame = readFrame(file, view_);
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
        return std::exchange(ahead_, ReadFrame{});
    }
    aheadFile_.clear();
    ahead_ = ReadFrame{};
    if (!next.empty()) {
        if (!helper_.joinable()) helper_ = std::thread([this] { serve(); });
        aheadFile_ = next;
        busy_ = true;
        lock.unlock();
        changed_.notify_all();
    } else {
        lock.unlock();
    }
    return readFrame(file, view_);
}

}  // namespace korva
