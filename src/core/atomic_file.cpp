#include "core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>  // renameat2
#include <cstring>
#include <fstream>
#include <limits>
#include <mutex>
#include <set>

namespace korva::core {

namespace {
std::string reason(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// The umask, read without changing it (umask() would change it for every thread).
mode_t processUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    return 022;
}

// Writes all of `parts`, one after the other, to `fd` from its start; false
// with errno set on failure.
bool writeAll(int fd, std::span<const std::string_view> parts) {
    off_t at = 0;
    for (const std::string_view bytes : parts) {
        const char* p = bytes.data();
        size_t left = bytes.size();
        while (left > 0) {
            const ssize_t n = ::pwrite(fd, p, left, at);
            if (n < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            p += n;
            at += n;
            left -= static_cast<size_t>(n);
        }
    }
    return true;
}

std::size_t totalSize(std::span<const std::string_view> parts) {
    std::size_t n = 0;
    for (const std::string_view bytes : parts) n += bytes.size();
    return n;
}

// The mode the written file gets: the old target's, or what the user's umask
// allows for a new file, as an ordinary create would.
mode_t modeFor(const std::filesystem::path& target) {
    struct stat old {};
    if (::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) return old.st_mode & 07777;
    return 0666 & ~processUmask();
}

// The scratch write: the spare is overwritten in place (its blocks stay
// allocated) and then exchanged with the target in one step.
bool writeScratch(const std::filesystem::path& target, std::span<const std::string_view> bytes,
                  std::string* error) {
    return WriteScratchSpare(target, bytes, error) && PutScratchSpareInPlace(target, error);
}
}  // namespace

bool WriteScratchSpare(const std::filesystem::path& target, std::span<const std::string_view> bytes,
                       std::string* error) {
    const std::filesystem::path spare = ScratchSpare(target);
    const int fd = OpenScratchFile(spare);
    if (fd < 0) {
        if (error) *error = reason("Cannot write " + target.string());
        return false;
    }
    const bool written = writeAll(fd, bytes) &&
                         ::ftruncate(fd, static_cast<off_t>(totalSize(bytes))) == 0 &&
                         ::fchmod(fd, modeFor(target)) == 0;
    if (!written || ::close(fd) != 0) {
        if (error) *error = reason("Cannot write " + target.string());
        if (!written) ::close(fd);
        ::unlink(spare.c_str());
        return false;
    }
    return true;
}

bool PutScratchSpareInPlace(const std::filesystem::path& target, std::string* error) {
    const std::filesystem::path spare = ScratchSpare(target);
    // Only the spare a scratch write made is put in place, never something
    // else planted at its name since.
    struct stat made {};
    if (::lstat(spare.c_str(), &made) != 0 || !S_ISREG(made.st_mode) || made.st_nlink != 1) {
        if (error) *error = "Cannot replace " + target.string() + ": its new contents are gone";
        return false;
    }
    // Only an ordinary file is exchanged: anything else at the target's name
    // (a link planted there) is replaced, and never becomes the next spare.
    struct stat old {};
    const bool ordinaryTarget = ::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    if (ordinaryTarget &&
        ::renameat2(AT_FDCWD, spare.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0)
        return true;
    // No target yet, or a file system that cannot exchange: a plain rename.
    if (::rename(spare.c_str(), target.c_str()) == 0) return true;
    if (error) *error = reason("Cannot replace " + target.string());
    ::unlink(spare.c_str());
    return false;
}

int OpenScratchFile(const std::filesystem::path& path) {
    // Not following a link, nor waiting on a FIFO that has no reader.
    constexpr int kFlags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    int fd = ::open(path.c_str(), kFlags | O_CREAT, 0600);
    if (fd >= 0) {
        struct stat st {};
        // An ordinary file of this name alone is written in place; a second
        // name (a hard link) would carry the writes elsewhere.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1) return fd;
        ::close(fd);
    } else if (errno != ELOOP && errno != ENXIO && errno != EISDIR) {
        return -1;
    }
    // Something else holds the name: it goes, and a new file takes its place.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return -1;
    fd = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0600);
    return fd;
}

std::filesystem::path ScratchSpare(const std::filesystem::path& target) {
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    return folder / ("." + target.filename().string() + ".spare");
}

namespace {
// Taken while the program starts: temporaries older than this were left by
// an earlier run. File times come from the kernel's coarse clock, which lags
// the clock read here by up to a tick, so a file this process wrote in its
// first milliseconds can carry a time just before the reading; the margin
// keeps such a file, and a save in progress, from counting as stale.
const std::filesystem::file_time_type kStaleBefore =
    std::filesystem::file_time_type::clock::now() - std::chrono::seconds(1);

bool isAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// kTemporaryPrefix, the target's name, "." and mkstemp's six characters.
bool isTemporaryName(std::string_view name) {
    constexpr size_t kSuffix = 6;  // mkstemp's XXXXXX
    if (!name.starts_with(kTemporaryPrefix) ||
        name.size() < kTemporaryPrefix.size() + 1 + 1 + kSuffix)
        return false;
    const std::string_view suffix = name.substr(name.size() - kSuffix);
    return name[name.size() - kSuffix - 1] == '.' &&
           std::all_of(suffix.begin(), suffix.end(), isAsciiAlnum);
}

// Clears the temporaries earlier runs left in `folder` the first time this
// process writes there. A folder spelt two ways is cleared twice, which costs
// a listing; writes come from more than one thread.
void clearFolderOnce(const std::filesystem::path& folder) {
    std::error_code ec;
    std::string key = std::filesystem::absolute(folder, ec).lexically_normal().string();
    if (ec) return;
    static std::mutex mutex;
    static std::set<std::string> cleared;
    {
        std::lock_guard lock(mutex);
        if (!cleared.insert(std::move(key)).second) return;
    }
    RemoveStaleTemporaries(folder);
}
}  // namespace

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         std::string* error, Durability durability) {
    return WriteFileAtomically(target, std::span<const std::string_view>(&bytes, 1), error,
                               durability);
}

bool WriteFileAtomically(const std::filesystem::path& target,
                         std::span<const std::string_view> bytes, std::string* error,
                         Durability durability) {
    if (durability == Durability::Scratch) return writeScratch(target, bytes, error);
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    clearFolderOnce(folder);
    std::string tmpl =
        (folder / (std::string(kTemporaryPrefix) + target.filename().string() + ".XXXXXX"))
            .string();
    const int fd = mkstemp(tmpl.data());
    if (fd < 0) {
        if (error) *error = reason("Cannot write " + target.string());
        return false;
    }
    auto abandon = [&](const std::string& why) {
        if (error) *error = reason(why);
        ::close(fd);
        ::unlink(tmpl.c_str());
        return false;
    };
    if (!writeAll(fd, bytes)) return abandon("Cannot write " + target.string());
    if (::fchmod(fd, modeFor(target)) != 0)
        return abandon("Cannot set permissions of " + target.string());
    if (::fsync(fd) != 0) return abandon("Cannot write " + target.string());
    if (::close(fd) != 0) {
        if (error) *error = reason("Cannot write " + target.string());
        ::unlink(tmpl.c_str());
        return false;
    }
    if (::rename(tmpl.c_str(), target.c_str()) != 0) {
        if (error) *error = reason("Cannot replace " + target.string());
        ::unlink(tmpl.c_str());
        return false;
    }
    return true;
}

int RemoveStaleTemporaries(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    int removed = 0;
    for (; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path& file = it->path();
        if (!isTemporaryName(file.filename().string())) continue;
        struct stat st {};
        if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        std::error_code timeError;
        const auto changed = std::filesystem::last_write_time(file, timeError);
        if (timeError || changed >= kStaleBefore) continue;
        if (::unlink(file.c_str()) == 0) ++removed;
    }
    return removed;
}

namespace {
// The whole file into `storage` from its start; `got` is how much it filled.
// An ordinary file opened for reading, closed when this goes.
struct OpenFile {
    int fd = -1;
    struct stat st {};
    OpenFile() = default;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
};

// Opens `path` for reading; a folder, FIFO, device or socket is refused at once.
bool openOrdinary(const std::filesystem::path& path, OpenFile& file, std::string* error) {
    // Not blocking: opening a FIFO for reading would otherwise wait for a writer.
    file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (file.fd < 0) {
        if (error) *error = reason("Cannot open " + path.string());
        return false;
    }
    if (::fstat(file.fd, &file.st) != 0) {
        if (error) *error = reason("Cannot read " + path.string());
        return false;
    }
    if (S_ISDIR(file.st.st_mode)) {
        if (error) *error = "Cannot open " + path.string() + ": it is a folder";
        return false;
    }
    if (!S_ISREG(file.st.st_mode)) {
        if (error) *error = "Cannot open " + path.string() + ": it is not an ordinary file";
        return false;
    }
    return true;
}

// With `roomToGrow`, storage too small for the file takes room for one twice
// its size at once (see ReadWholeFileInto).
template <class Bytes>
bool readInto(const std::filesystem::path& path, Bytes& storage, std::size_t& got,
              std::size_t limit, std::string* error, bool roomToGrow = false) {
    OpenFile file;
    if (!openOrdinary(path, file, error)) return false;
    const int fd = file.fd;
    const struct stat& st = file.st;
    const auto tooLarge = [&] {
        if (error)
            *error = "Cannot open " + path.string() + ": it is larger than the " +
                     std::to_string(limit / 1024) + " KB such a file can need";
        return false;
    };
    if (static_cast<std::uintmax_t>(st.st_size) > limit) return tooLarge();
    // The size is a first guess: a file still being written may grow, but
    // never past the limit.
    const auto guess = static_cast<std::size_t>(st.st_size) + 1;
    if (roomToGrow && storage.capacity() < guess) {
        // Nothing of the old contents is kept, so nothing is copied.
        storage.clear();
        storage.reserve(2 * guess);
    }
    if (storage.size() < guess) storage.resize(guess);
    got = 0;
    for (;;) {
        if (got == storage.size()) {
            if (got > limit) return tooLarge();
            storage.resize(std::min(storage.size() * 2, limit + 1));
        }
        const ssize_t n = ::read(fd, storage.data() + got, storage.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (error) *error = reason("Cannot read " + path.string());
            return false;
        }
        if (n == 0) return true;
        got += static_cast<std::size_t>(n);
    }
}
}  // namespace

bool ReadWholeFile(const std::filesystem::path& path, std::string* bytes, std::string* error,
                   std::size_t limit) {
    std::size_t got = 0;
    if (!readInto(path, *bytes, got, limit, error)) return false;
    bytes->resize(got);
    return true;
}

bool ReadFileStartInto(const std::filesystem::path& path, std::size_t count,
                       std::vector<std::uint8_t>& storage, std::span<const std::uint8_t>* contents,
                       bool* whole, std::string* error) {
    OpenFile file;
    if (!openOrdinary(path, file, error)) return false;
    if (storage.size() < count) storage.resize(count);
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n =
            ::pread(file.fd, storage.data() + got, count - got, static_cast<off_t>(got));
        if (n < 0) {
            if (errno == EINTR) continue;
            if (error) *error = reason("Cannot read " + path.string());
            return false;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    *contents = {storage.data(), got};
    // A file that filled the count may end right there; one more byte tells.
    std::uint8_t more = 0;
    *whole = got < count || ::pread(file.fd, &more, 1, static_cast<off_t>(got)) == 0;
    return true;
}

bool ReadWholeFileInto(const std::filesystem::path& path, std::vector<std::uint8_t>& storage,
                       std::span<const std::uint8_t>* contents, std::string* error) {
    // The pictures of a run differ in size by some percent from frame to
    // frame. Storage that must grow takes room for files twice this one's
    // size at once (pages never written are not resident), instead of moving
    // to a larger block at the next larger picture, mid-run, and leaving the
    // old one behind in the heap.
    std::size_t got = 0;
    if (!readInto(path, storage, got, std::numeric_limits<std::size_t>::max() - 1, error, true))
        return false;
    *contents = {storage.data(), got};
    return true;
}

}  // namespace korva::core
