#include "turntable/serial_port.h"

#include <poll.h>
#include <unistd.h>

#include <QSerialPort>
#include <QSerialPortInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace korva::turntable {

std::vector<std::string> PortTable::devices() const {
    if (!configured_.empty()) return configured_;
    std::vector<std::string> found;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        found.push_back(info.systemLocation().toStdString());
    std::sort(found.begin(), found.end());
    return found;
}

std::string PortTable::device(int number) const {
    const std::vector<std::string> all = devices();
    if (number < 1 || number > static_cast<int>(all.size())) return {};
    return all[static_cast<size_t>(number - 1)];
}

struct SerialPort::Impl {
    QSerialPort port;
    std::string device;
};

SerialPort::SerialPort(PortTable& table) : table_(table), impl_(std::make_unique<Impl>()) {}
SerialPort::~SerialPort() = default;

void SerialPort::open(int number) {
    const std::string device = table_.device(number);
    if (device.empty()) throw LinkError("Com Port " + std::to_string(number) + " does not exist");
    QSerialPort& p = impl_->port;
    if (p.isOpen()) p.close();
    p.setPortName(QString::fromStdString(device));
    impl_->device = device;
    p.setBaudRate(QSerialPort::Baud9600);
    p.setDataBits(QSerialPort::Data8);
    p.setParity(QSerialPort::NoParity);
    p.setStopBits(QSerialPort::OneStop);
    p.setFlowControl(QSerialPort::NoFlowControl);
    p.setReadBufferSize(1024);
    if (!p.open(QIODevice::ReadWrite)) {
        const std::string why = p.errorString().toStdString();
        PortOpenError::Cause cause = PortOpenError::Cause::Other;
        if (p.error() == QSerialPort::DeviceNotFoundError) {
            cause = PortOpenError::Cause::NotFound;
        } else if (p.error() == QSerialPort::PermissionError) {
            // Qt reports a device held by another program (locked, or opened
            // exclusively) as a permission error too; the file's own access
            // rights tell the two apart.
            const bool denied = ::access(device.c_str(), R_OK | W_OK) != 0 && errno == EACCES;
            cause = denied ? PortOpenError::Cause::NoPermission : PortOpenError::Cause::InUse;
        }
        throw PortOpenError(cause, device, why);
    }
    p.clear();
}

void SerialPort::close() {
    if (impl_->port.isOpen()) impl_->port.close();
}

bool SerialPort::isOpen() const {
    return impl_->port.isOpen();
}

namespace {
// A call that would have blocked is reported as an error too; it is not one.
bool wouldBlock(const QSerialPort& p) {
    return p.error() == QSerialPort::TimeoutError ||
           p.errorString().toStdString().find(std::strerror(EAGAIN)) != std::string::npos;
}
}  // namespace

void SerialPort::write(std::string_view text) {
    QSerialPort& p = impl_->port;
    if (p.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()))
        throw LinkError(p.errorString().toStdString());
    // Flushed within two seconds, or the device is not taking bytes any more.
    for (int attempt = 0; p.bytesToWrite() > 0; ++attempt) {
        if (p.waitForBytesWritten(50)) continue;
        if (!wouldBlock(p) || attempt >= 40) throw LinkError(p.errorString().toStdString());
        p.clearError();
    }
}

void SerialPort::poll() {
    QSerialPort& p = impl_->port;
    // A device unplugged, or a terminal whose other end closed, hangs up.
    // QSerialPort takes that for "nothing to read", so a wait would run to
    // its timeout; the descriptor itself tells at once. Bytes that came
    // before the hang-up are still handed out first.
    pollfd pd{static_cast<int>(p.handle()), POLLIN, 0};
    const bool hungUp =
        pd.fd >= 0 && ::poll(&pd, 1, 0) > 0 && (pd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    p.waitForReadyRead(0);
    if (hungUp && p.bytesAvailable() == 0) {
        p.clearError();
        if (p.isOpen()) p.close();
        throw LinkError(impl_->device + " hung up (unplugged or closed by the device)");
    }
    if (p.error() == QSerialPort::NoError) return;
    const bool gone =
        (p.error() == QSerialPort::ResourceError || p.error() == QSerialPort::PermissionError) &&
        !wouldBlock(p);
    const std::string why = p.errorString().toStdString();
    p.clearError();
    if (gone) {
        p.close();
        throw LinkError(why.empty() ? "the device was removed" : why);
    }
}

std::string SerialPort::readAll() {
    if (!impl_->port.isOpen()) return {};
    poll();
    return impl_->port.readAll().toStdString();
}

int SerialPort::bytesAvailable() {
    if (!impl_->port.isOpen()) return 0;
    poll();
    return static_cast<int>(impl_->port.bytesAvailable());
}

}  // namespace korva::turntable
