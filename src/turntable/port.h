#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace korva {

// A failure of the serial link: a port that cannot be opened, a write that
// fails, a device that vanished, or a reply that never came.
class LinkError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The serial port as the link sees it. The real one wraps QSerialPort; tests
// may use a scripted one. Port numbers map to devices through the port table.
class Port {
  public:
    virtual ~Port() = default;
    // Opens port `number` with the fixed line settings; throws LinkError when it
    // does not exist or cannot be opened.
    virtual void open(int number) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Writes the text exactly as given and flushes it; throws LinkError on failure.
    virtual void write(std::string_view text) = 0;
    // Everything waiting in the input buffer (empty when nothing is waiting).
    virtual std::string readAll() = 0;
    // Number of characters waiting in the input buffer.
    virtual int bytesAvailable() = 0;
};

}  // namespace korva
