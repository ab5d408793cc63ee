/*
 * Builds and parses the little-endian bytes of PTP/IP and moves whole packets over a socket.
 * Writer appends to a buffer it owns, while Reader walks a buffer it only refers to, which must
 * outlive it. A failed number read is lasting, so callers may read several fields and check ok()
 * once. ReadPacket() decodes the header to learn how much payload to wait for, and WritePacket()
 * joins header and payload before sending.
 */
#include "support/ptpip_wire.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace korva::ptpip {

Writer& Writer::u8(std::uint8_t v) {
    b_.push_back(v);
    return *this;
}

Writer& Writer::u16(std::uint16_t v) {
    b_.push_back(static_cast<std::uint8_t>(v));
    b_.push_back(static_cast<std::uint8_t>(v >> 8));
    return *this;
}

Writer& Writer::u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
}

Writer& Writer::u64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) b_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
}

Writer& Writer::str(const std::string& ascii) {
    if (ascii.empty()) return u8(0);
    // The count byte includes the closing NUL, so 254 characters are the most that fit; longer
    // text is cut. "abc" becomes the count 4 and four 16-bit units, 9 bytes in all.
    const std::size_t n = std::min<std::size_t>(ascii.size(), 254);
    u8(static_cast<std::uint8_t>(n + 1));
    // Without the unsigned cast a byte above 0x7F could be sign-extended to 0xFFxx.
    for (std::size_t i = 0; i < n; ++i) u16(static_cast<unsigned char>(ascii[i]));
    return u16(0);
}

Writer& Writer::cstr(const std::string& ascii) {
    b_.insert(b_.end(), ascii.begin(), ascii.end());
    return u8(0);
}

Writer& Writer::u16s(const std::vector<std::uint16_t>& values) {
    u32(static_cast<std::uint32_t>(values.size()));
    for (std::uint16_t v : values) u16(v);
    return *this;
}

Writer& Writer::bytes(const Bytes& b) {
    b_.insert(b_.end(), b.begin(), b.end());
    return *this;
}

Writer& Writer::zeros(std::size_t n) {
    b_.insert(b_.end(), n, 0);
    return *this;
}

void Writer::put32(std::size_t offset, std::uint32_t v) {
    // at() throws when the offset is outside the buffer: this replaces bytes already written and
    // never extends it.
    for (int i = 0; i < 4; ++i) b_.at(offset + i) = static_cast<std::uint8_t>(v >> (8 * i));
}

bool Reader::need(std::size_t n) {
    if (pos_ + n <= b_.size()) return true;
    ok_ = false;
    // Moving to the end makes later number reads fail too, so no field is decoded from the
    // leftover bytes.
    pos_ = b_.size();
    return false;
}

std::uint8_t Reader::u8() {
    return need(1) ? b_[pos_++] : 0;
}

std::uint16_t Reader::u16() {
    if (!need(2)) return 0;
    const std::uint16_t v = static_cast<std::uint16_t>(b_[pos_] | (b_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
}

std::uint32_t Reader::u32() {
    if (!need(4)) return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(b_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return v;
}

std::uint64_t Reader::u64() {
    // The low half is read in a statement of its own, because the operands of | have no fixed
    // order of evaluation.
    const std::uint64_t low = u32();
    return low | (static_cast<std::uint64_t>(u32()) << 32);
}

std::string Reader::cstr() {
    std::string s;
    while (pos_ < b_.size() && b_[pos_] != 0) s.push_back(static_cast<char>(b_[pos_++]));
    // Steps over the NUL if there is one; text that runs to the end of the buffer is returned
    // without clearing ok().
    if (pos_ < b_.size()) ++pos_;
    return s;
}

namespace {

using Clock = std::chrono::steady_clock;

bool readExact(int fd, std::uint8_t* p, std::size_t n, Clock::time_point deadline) {
    while (n > 0) {
        // Worked out anew on each pass, so partial reads and interrupted calls all draw on one
        // deadline. The check below also keeps a negative timeout, which means waiting forever,
        // out of poll().
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd pfd{fd, POLLIN, 0};
        const int r = ::poll(&pfd, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        const ssize_t got = ::recv(fd, p, n, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

bool ReadPacket(int fd, Packet& packet, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::uint8_t header[8];
    if (!readExact(fd, header, sizeof header, deadline)) return false;
    Bytes h(header, header + 8);
    Reader r(h);
    const std::uint32_t length = r.u32();
    packet.type = r.u32();
    // A PTP/IP packet of more than 64 MB is not one this emulator was sent.
    if (length < 8 || length > (64u << 20)) return false;
    // The length includes the 8 header bytes, and the check above keeps this subtraction from
    // wrapping. A length of 8 is a packet without payload.
    packet.payload.assign(length - 8, 0);
    return packet.payload.empty() ||
           readExact(fd, packet.payload.data(), packet.payload.size(), deadline);
}

bool WritePacket(int fd, std::uint32_t type, const Bytes& payload) {
    Writer w;
    w.u32(static_cast<std::uint32_t>(payload.size() + 8)).u32(type).bytes(payload);
    const Bytes& all = w.data();
    std::size_t done = 0;
    while (done < all.size()) {
        // send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return instead of a SIGPIPE that would end the test program.
        const ssize_t n = ::send(fd, all.data() + done, all.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace korva::ptpip
