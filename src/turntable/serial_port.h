#pragma once

#include <memory>
#include <string>
#include <vector>

#include "turntable/port.h"

namespace korva::turntable {

// Maps the program's port numbers (1, 2, ...) to devices: a configured list
// when one is set, otherwise the system's serial ports in name order. Port 0
// never exists.
class PortTable {
  public:
    void setConfigured(std::vector<std::string> devices) { configured_ = std::move(devices); }
    const std::vector<std::string>& configured() const { return configured_; }
    // The device of port `number`, or empty when there is no such port.
    std::string device(int number) const;
    std::vector<std::string> devices() const;

  private:
    std::vector<std::string> configured_;
};

// The controller's serial port: 9600 baud, 8 data bits, no parity, 1 stop bit,
// no handshaking. Without a running event loop the port neither sends nor sees
// bytes by itself, so writes are flushed before they return and reads poll the
// device first.
class SerialPort final : public Port {
  public:
    explicit SerialPort(PortTable& table);
    ~SerialPort() override;
    void open(int number) override;
    void close() override;
    bool isOpen() const override;
    void write(std::string_view text) override;
    std::string readAll() override;
    int bytesAvailable() override;

  private:
    void poll();
    struct Impl;
    PortTable& table_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace korva::turntable
