#include "core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace korva {

namespace {
std::string reason(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// The umask, read without changing it (umask() would change it for every thread).
mode_t processUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    return 022;
}
}  // namespace

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         std::string* error) {
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::string tmpl = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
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
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon("Cannot write " + target.string());
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    struct stat old {};
    mode_t mode;
    if (::stat(target.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        // A new file gets what the user's umask allows, as an ordinary create would.
        mode = 0666 & ~processUmask();
    }
    if (::fchmod(fd, mode) != 0) return abandon("Cannot set permissions of " + target.string());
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

bool ReadWholeFile(const std::filesystem::path& path, std::string* bytes, std::string* error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        if (error) *error = "Cannot open " + path.string() + ": it is a folder";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = reason("Cannot open " + path.string());
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        if (error) *error = "Cannot read " + path.string();
        return false;
    }
    *bytes = ss.str();
    return true;
}

}  // namespace korva
