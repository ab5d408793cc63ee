#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace korva::turntable {

// A failure of the serial link: a port that cannot be opened, a write that
// fails, a device that vanished, or a reply that never came.
class LinkError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A port that could not be opened, and why. A port that is not there is
// passed over without a word; one that is there but cannot be used is a
// fault the operator can mend, so its text names the cause and the fix.
class PortOpenError : public LinkError {
  public:
    enum class Cause { NotFound, NoPermission, InUse, Other };
    PortOpenError(Cause cause, const std::string& device, const std::string& systemText)
        : LinkError(Text(cause, device, systemText)), cause_(cause) {}
    Cause cause() const { return cause_; }
    // The operator's fault to mend, not an absent port.
    bool mendable() const { return cause_ == Cause::NoPermission || cause_ == Cause::InUse; }

    static std::string Text(Cause cause, const std::string& device, const std::string& systemText) {
        switch (cause) {
            case Cause::NoPermission:
                return "Cannot open " + device +
                       ": permission denied. Add your user to the dialout group "
                       "(sudo adduser $USER dialout) and log in again.";
            case Cause::InUse:
                return "Cannot open " + device +
                       ": the port is in use by another program. A new USB serial "
                       "device is often probed by ModemManager for a while: wait a "
                       "minute, or stop ModemManager (sudo systemctl stop ModemManager), "
                       "and close any other program using the port.";
            default:
                return "Cannot open " + device + ": " + systemText;
        }
    }

  private:
    Cause cause_;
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

}  // namespace korva::turntable
