#pragma once

// The bytes of PTP over TCP/IP as the camera emulator speaks them: little-
// endian numbers, PTP strings (a count byte, then UCS-2 characters with a
// closing NUL), and the packets of both connections, each starting with its
// u32 length and u32 type.

#include <cstdint>
#include <string>
#include <vector>

namespace korva::ptpip {

enum PacketType : std::uint32_t {
    kInitCommandRequest = 1,
    kInitCommandAck = 2,
    kInitEventRequest = 3,
    kInitEventAck = 4,
    kInitFail = 5,
    kCommandRequest = 6,
    kCommandResponse = 7,
    kEvent = 8,
    kStartData = 9,
    kData = 10,
    kCancel = 11,
    kEndData = 12,
    kPing = 13,
    kPong = 14,
};

using Bytes = std::vector<std::uint8_t>;

// Appends little-endian values to a byte buffer.
class Writer {
  public:
    Writer& u8(std::uint8_t v);
    Writer& u16(std::uint16_t v);
    Writer& u32(std::uint32_t v);
    Writer& u64(std::uint64_t v);
    // A PTP string: character count including the NUL, then UCS-2; "" is one 0 byte.
    Writer& str(const std::string& ascii);
    // A NUL-terminated 8-bit string, as EOS event records carry file names.
    Writer& cstr(const std::string& ascii);
    // A u32 count, then the u16 values.
    Writer& u16s(const std::vector<std::uint16_t>& values);
    Writer& bytes(const Bytes& b);
    Writer& zeros(std::size_t n);
    void put32(std::size_t offset, std::uint32_t v);  // overwrite at offset

    std::size_t size() const { return b_.size(); }
    const Bytes& data() const { return b_; }
    Bytes take() { return std::move(b_); }

  private:
    Bytes b_;
};

// Reads little-endian values; past the end it reads zeros and ok() turns false.
class Reader {
  public:
    Reader(const Bytes& b, std::size_t pos = 0) : b_(b), pos_(pos) {}
    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    std::uint64_t u64();
    std::string cstr();  // NUL-terminated 8-bit
    std::size_t left() const { return pos_ < b_.size() ? b_.size() - pos_ : 0; }
    bool ok() const { return ok_; }

  private:
    bool need(std::size_t n);
    const Bytes& b_;
    std::size_t pos_;
    bool ok_ = true;
};

// One packet read from a connection: its type and what follows the header.
struct Packet {
    std::uint32_t type = 0;
    Bytes payload;
};

// Socket I/O with a deadline: false when the peer closed the connection, an
// error happened or `timeoutMs` passed before the whole packet arrived.
bool ReadPacket(int fd, Packet& packet, int timeoutMs);
bool WritePacket(int fd, std::uint32_t type, const Bytes& payload);

}  // namespace korva::ptpip
