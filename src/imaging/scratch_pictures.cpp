#include "imaging/scratch_pictures.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "imaging/bmp_file.h"
#include "imaging/two_cores.h"

namespace korva::imaging {

namespace {

// Below the window thread, so a copy competes little with the shot's own
// work, but not idle-only: a loaded machine still lets it finish.
constexpr int kWriterNice = 10;

struct Job {
    std::filesystem::path path;
    QImage picture;
};

class Writer {
  public:
    void queue(const QImage& picture, const std::filesystem::path& path) {
        {
            std::lock_guard hold(lock_);
            auto waiting = std::find_if(jobs_.begin(), jobs_.end(),
                                        [&](const Job& j) { return j.path == path; });
            if (waiting != jobs_.end()) {
                waiting->picture = picture;  // the file ends as the newest picture
            } else {
                jobs_.push_back({path, picture});
            }
            if (!started_) start();
        }
        changed_.notify_all();
    }

    void finish(const std::filesystem::path* path) {
        std::unique_lock hold(lock_);
        for (;;) {
            auto waiting = ready(path);
            if (waiting != jobs_.end()) {
                // Made here rather than waited for.
                Job job = std::move(*waiting);
                jobs_.erase(waiting);
                writing_.push_back(job.path);
                hold.unlock();
                write(job);
                hold.lock();
                done(job.path);
                continue;
            }
            const auto concerned = [&](const std::filesystem::path& p) {
                return !path || p == *path;
            };
            if (std::none_of(writing_.begin(), writing_.end(), concerned) &&
                std::none_of(jobs_.begin(), jobs_.end(),
                             [&](const Job& j) { return concerned(j.path); }))
                return;
            changed_.wait(hold);
        }
    }

    bool pending(const std::filesystem::path& path) {
        std::lock_guard hold(lock_);
        return std::any_of(jobs_.begin(), jobs_.end(),
                           [&](const Job& j) { return j.path == path; }) ||
               std::find(writing_.begin(), writing_.end(), path) != writing_.end();
    }

    bool failed(const std::filesystem::path& path) {
        std::lock_guard hold(lock_);
        return failed_.count(path) != 0;
    }

    std::vector<ScratchFailure> takeFailures() {
        std::lock_guard hold(lock_);
        return std::exchange(failures_, {});
    }

  private:
    // Under the lock.
    void start() {
        try {
            std::thread([this] { serve(); }).detach();
            started_ = true;
        } catch (const std::system_error&) {
            // No thread to be had: every write is made by whoever finishes it,
            // at the latest when the path is read or written again.
        }
    }

    void serve() {
        // This thread only (Linux gives each thread its own nice value).
        setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), kWriterNice);
        std::unique_lock hold(lock_);
        for (;;) {
            changed_.wait(hold, [this] { return ready(nullptr) != jobs_.end(); });
            const auto next = ready(nullptr);
            Job job = std::move(*next);
            jobs_.erase(next);
            writing_.push_back(job.path);
            hold.unlock();
            write(job);
            hold.lock();
            done(job.path);
        }
    }

    // Outside the lock.
    void write(Job& job) {
        std::string error;
        const bool ok = SaveScratchPictureInPieces(job.picture, job.path, &error);
        // The picture goes before the write is seen as done, so its memory is
        // back once a finish returns.
        job.picture = QImage();
        std::lock_guard hold(lock_);
        if (!ok) failures_.push_back({job.path, error});
        if (ok)
            failed_.erase(job.path);
        else
            failed_.insert(job.path);
    }

    // Under the lock: the oldest waiting job (of `path`, if given) whose file
    // is not being written, so no two writes of one file run at once.
    std::deque<Job>::iterator ready(const std::filesystem::path* path) {
        return std::find_if(jobs_.begin(), jobs_.end(), [&](const Job& j) {
            return (!path || j.path == *path) &&
                   std::find(writing_.begin(), writing_.end(), j.path) == writing_.end();
        });
    }

    // Under the lock.
    void done(const std::filesystem::path& path) {
        writing_.erase(std::find(writing_.begin(), writing_.end(), path));
        changed_.notify_all();
    }

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;                        // waiting, oldest first
    std::vector<std::filesystem::path> writing_;  // under way
    std::vector<ScratchFailure> failures_;
    std::set<std::filesystem::path> failed_;  // whose last write failed
    bool started_ = false;
};

// Never destroyed: its thread serves until the process ends, and a picture
// queued late is still written, or finished by whoever reads it.
Writer& TheWriter() {
    static Writer* writer = new Writer;
    return *writer;
}

// One name for one file, however the caller spells it.
std::filesystem::path Key(const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::path whole = std::filesystem::absolute(path, ec);
    return (ec ? path : whole).lexically_normal();
}

}  // namespace

bool ScratchWritesBehind() {
    return UsableCores() >= 2;
}

void SaveScratchPictureBehind(const QImage& picture, const std::filesystem::path& path) {
    TheWriter().queue(picture, Key(path));
}

void FinishScratchPicture(const std::filesystem::path& path) {
    const std::filesystem::path key = Key(path);
    TheWriter().finish(&key);
}

void FinishScratchPictures() {
    TheWriter().finish(nullptr);
}

bool ScratchPicturePending(const std::filesystem::path& path) {
    return TheWriter().pending(Key(path));
}

bool ScratchWriteFailed(const std::filesystem::path& path) {
    return TheWriter().failed(Key(path));
}

std::vector<ScratchFailure> TakeScratchFailures() {
    return TheWriter().takeFailures();
}

}  // namespace korva::imaging
