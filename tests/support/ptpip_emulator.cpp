/*
 * Plays a PTP/IP camera on the loopback address, in an EOS or a generic flavour. One server thread
 * polls the listening, command and event sockets and a wake pipe, lets dispatch() work out each
 * reply under the mutex, and sends it with the lock released. A release only queues a timer; when
 * that falls due, takePicture() stores the files and announces them, through records the host
 * fetches in the EOS flavour or over the event connection in the generic one. Other threads read
 * and change the state under the same mutex, and switching off, switching on and stopping also
 * write to the pipe.
 */
#include "support/ptpip_emulator.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

#include "camera/raw_standin.h"
#include "camera/studio_scene.h"
#include "camera/studio_stamp.h"
#include "imaging/jpeg_codec.h"
#include "support/ptpip_eos.h"
#include "support/ptpip_wire.h"

namespace korva::ptpip {

namespace {

using Clock = std::chrono::steady_clock;

// PTP response codes.
constexpr std::uint16_t kOk = 0x2001;
constexpr std::uint16_t kGeneralError = 0x2002;
constexpr std::uint16_t kSessionNotOpen = 0x2003;
constexpr std::uint16_t kNotSupported = 0x2005;
constexpr std::uint16_t kInvalidStorage = 0x2008;
constexpr std::uint16_t kInvalidHandle = 0x2009;
constexpr std::uint16_t kPropNotSupported = 0x200A;
constexpr std::uint16_t kNoThumbnail = 0x2010;
constexpr std::uint16_t kDeviceBusy = 0x2019;
constexpr std::uint16_t kInvalidValue = 0x201C;
constexpr std::uint16_t kSessionAlreadyOpen = 0x201E;
constexpr std::uint16_t kEosNotReady = 0xA102;  // no viewfinder frame (yet)

// Operations.
constexpr std::uint16_t kGetDeviceInfo = 0x1001;
constexpr std::uint16_t kOpenSession = 0x1002;
constexpr std::uint16_t kCloseSession = 0x1003;
constexpr std::uint16_t kGetStorageIds = 0x1004;
constexpr std::uint16_t kGetStorageInfo = 0x1005;
constexpr std::uint16_t kGetNumObjects = 0x1006;
constexpr std::uint16_t kGetObjectHandles = 0x1007;
constexpr std::uint16_t kGetObjectInfo = 0x1008;
constexpr std::uint16_t kGetObject = 0x1009;
constexpr std::uint16_t kGetThumb = 0x100A;
constexpr std::uint16_t kDeleteObject = 0x100B;
constexpr std::uint16_t kInitiateCapture = 0x100E;
constexpr std::uint16_t kGetDevicePropDesc = 0x1014;
constexpr std::uint16_t kGetDevicePropValue = 0x1015;
constexpr std::uint16_t kSetDevicePropValue = 0x1016;
constexpr std::uint16_t kGetPartialObject = 0x101B;
constexpr std::uint16_t kEosGetStorageIds = 0x9101;
constexpr std::uint16_t kEosGetStorageInfo = 0x9102;
constexpr std::uint16_t kEosRemoteRelease = 0x910F;
constexpr std::uint16_t kEosSetDevicePropValueEx = 0x9110;
constexpr std::uint16_t kEosSetRemoteMode = 0x9114;
constexpr std::uint16_t kEosSetEventMode = 0x9115;
constexpr std::uint16_t kEosGetEvent = 0x9116;
constexpr std::uint16_t kEosTransferComplete = 0x9117;
constexpr std::uint16_t kEosPcHddCapacity = 0x911A;
constexpr std::uint16_t kEosSetUiLock = 0x911B;
constexpr std::uint16_t kEosResetUiLock = 0x911C;
constexpr std::uint16_t kEosKeepDeviceOn = 0x911D;
constexpr std::uint16_t kEosGetViewFinderData = 0x9153;
constexpr std::uint16_t kEosDriveLens = 0x9155;

// Events on the event connection (generic flavour).
constexpr std::uint16_t kObjectAdded = 0x4002;
constexpr std::uint16_t kCaptureComplete = 0x400D;

// Object formats.
constexpr std::uint16_t kFolder = 0x3001;
constexpr std::uint16_t kJpeg = 0x3801;
constexpr std::uint16_t kCr2 = 0xB103;

// Generic properties: f-number in hundredths, exposure time in 1/10000 s, ISO.
constexpr std::uint16_t kFNumber = 0x5007;
constexpr std::uint16_t kExposureTime = 0x500D;
constexpr std::uint16_t kExposureIndex = 0x500F;

constexpr std::uint32_t kCardStorage = 0x00020001;
// The two folders have fixed handles; pictures are numbered from 0x100 upwards, clear of both.
constexpr std::uint32_t kDcim = 1;
constexpr std::uint32_t kPictureFolder = 2;
// The most send() puts in one data packet, so a larger picture goes out in several.
constexpr std::size_t kChunk = 64 * 1024;
constexpr std::uint64_t kPictureBytes = 4u << 20;  // what the body reckons one picture takes
// Given to each ReadPacket call. The server thread does nothing else while it waits, so timers and
// other connections are held up for as long.
constexpr int kReadTimeoutMs = 3000;

// A file or a folder; a folder has no bytes. Objects with storage 0 are left out of handle
// listings and go away on a transfer-complete operation or when the connection ends.
struct Object {
    std::uint32_t storage = 0;  // 0: waiting in the body's RAM for the computer
    std::uint32_t parent = 0;
    std::uint16_t format = kJpeg;
    std::string name;
    Bytes bytes;
    std::int32_t width = 0, height = 0;
};

// The value is kept in 32 bits whatever its type; the type decides how many bytes it takes on the
// wire.
struct GenericProp {
    std::uint16_t code;
    std::uint16_t type;  // 4 u16, 6 u32
    std::uint32_t value;
    std::vector<std::uint32_t> choices;
};

struct Reply {
    std::uint16_t code = kOk;
    std::vector<std::uint32_t> params;
    // Kept apart from the size of the data, so that an empty file still gets its data phase before
    // the response.
    bool hasData = false;
    Bytes data;
};

Reply Data(Bytes b) {
    Reply r;
    r.hasData = true;
    r.data = std::move(b);
    return r;
}

Reply Code(std::uint16_t code, std::vector<std::uint32_t> params = {}) {
    Reply r;
    r.code = code;
    r.params = std::move(params);
    return r;
}

// Leaves -1 behind, which makes a second close harmless and lets poll() skip the slot.
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

struct Emulator::Impl {
    // Members are initialised in the order of their declaration, so `o` must stay declared ahead
    // of `props`, which is built from it.
    explicit Impl(EmulatorOptions options)
        : o(std::move(options)), props(o.owner, o.serial, o.shotsLeft) {}

    EmulatorOptions o;

    // Everything below is guarded by `m`, except the sockets, which only the
    // server thread touches.
    mutable std::mutex m;
    Faults faults;
    // Codes in order of arrival, including those answered with an error, since command() notes a
    // code before dispatching it.
    std::vector<std::uint16_t> ops;
    // `releases` counts every release tried within a session, also those refused as busy or for
    // want of room; `pictures` counts only the exposures that ran to their end.
    std::int32_t releases = 0, pictures = 0;
    std::vector<std::int32_t> focusSteps;
    // `vanishDue` is the wish and `vanished` the fact: the server thread sets the second once its
    // sockets are closed. Both stay set until the body listens again.
    bool vanishDue = false, vanished = false, connected = false;
    bool reappearDue = false, reappearFailed = false;

    bool session = false;
    std::uint32_t connection = 0;
    EosProps props;
    std::vector<GenericProp> generic{
        {kFNumber, 4, 800, {400, 450, 500, 560, 630, 710, 800, 900, 1000, 1100, 1300, 1600, 2200}},
        {kExposureTime, 6, 166, {10000, 5000, 2500, 1250, 666, 333, 166, 80, 40, 20, 10}},
        {kExposureIndex, 4, 100, {100, 200, 400, 800, 1600, 3200}}};
    std::vector<Bytes> records;  // EOS event records not yet fetched
    // Makes the next event fetch begin with the full set of properties. It is set again by a new
    // session, a new event mode and a lost connection.
    bool dumpDue = true;
    std::map<std::uint32_t, Object> objects;
    std::uint32_t nextHandle = 0x100;
    std::int32_t fileNumber = 0;
    std::uint32_t shotsLeft = 0;  // on the card
    std::uint32_t pcShots = 0;    // on the host, as it last said (PCHDDCapacity)
    // In no particular order; serve() looks through the whole list on each pass.
    std::vector<std::pair<Clock::time_point, std::function<void()>>> timers;

    // Atomic because serve() and pause() test it without holding `m`.
    std::atomic<bool> stopping{false};
    std::atomic<std::uint16_t> port{0};
    std::thread thread;
    int listenFd = -1, cmdFd = -1, evtFd = -1;
    // Read end first. Both ends are non-blocking, so draining the pipe stops when it is empty
    // instead of hanging the server thread.
    int wake[2] = {-1, -1};

    void serve();
    void accepted(int fd);
    void command(const Packet& p);
    bool readDataPhase(Bytes& data);
    void send(std::uint32_t transaction, const Reply& r);
    void endSession();
    void goneDark();
    void switchedOn();
    bool pause(int ms);

    Reply dispatch(std::uint16_t code, const std::vector<std::uint32_t>& params, const Bytes& data,
                   std::uint32_t transaction);
    Bytes deviceInfo() const;
    Bytes storageInfo() const;
    Bytes objectInfo(const Object& ob) const;
    Reply release();
    void takePicture(std::uint32_t transaction);
    std::uint32_t store(Object ob);
    Bytes renderJpeg(std::int32_t width, std::int32_t height, double angle, std::int32_t shot,
                     std::int32_t quality) const;
    double angleFor(std::int32_t shot) const;
    void queueValue(std::uint16_t code);
    void updateShots();
    void event(std::uint16_t code, std::uint32_t transaction, std::vector<std::uint32_t> params);
    bool eos() const { return o.flavour == Flavour::Eos; }
};

// ---- Public side

Emulator::Emulator(EmulatorOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {
    Impl& d = *impl_;
    d.shotsLeft = d.o.shotsLeft;
    // Only a model name left at its default is replaced, so a generic body that was given a name
    // of its own keeps it along with its manufacturer.
    if (d.o.flavour == Flavour::Generic && d.o.model == EmulatorOptions{}.model) {
        d.o.manufacturer = "KORVA";
        d.o.model = "PTP Studio Camera (emulated)";
    }
    // The card's folders: /DCIM/100CANON (or 100KORVA).
    Object dcim;
    dcim.storage = kCardStorage;
    dcim.format = kFolder;
    dcim.name = "DCIM";
    d.objects[kDcim] = dcim;
    // Copied to take over the storage and the folder format; only the parent and the name differ.
    Object pictures = dcim;
    pictures.parent = kDcim;
    pictures.name = d.eos() ? "100CANON" : "100KORVA";
    d.objects[kPictureFolder] = pictures;
}

Emulator::~Emulator() {
    Stop();
}

// The port is bound on the caller's thread, so Port() holds the real number by the time this
// returns. A second call while the thread runs changes nothing and reports success.
bool Emulator::Start(std::string* error) {
    Impl& d = *impl_;
    if (d.thread.joinable()) return true;
    d.listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(d.listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(d.o.port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // With port 0 the system picks a free one, and getsockname() writes the choice back into `a`.
    if (d.listenFd < 0 || ::bind(d.listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(d.listenFd, 4) != 0 ||
        ::getsockname(d.listenFd, reinterpret_cast<sockaddr*>(&a), &len) != 0 ||
        ::pipe2(d.wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (error) *error = "cannot listen on port " + std::to_string(d.o.port);
        // The pipe is made last in the chain, so on any failure there are no pipe ends to close.
        closeFd(d.listenFd);
        return false;
    }
    d.port = ntohs(a.sin_port);
    // An earlier Stop() leaves the flag set, and the new thread would then return at once.
    d.stopping = false;
    d.thread = std::thread([&d] { d.serve(); });
    return true;
}

// The order matters: the flag goes up before the byte that wakes poll(), and the descriptors are
// closed only after the join, because until then the server thread is using them.
void Emulator::Stop() {
    Impl& d = *impl_;
    if (!d.thread.joinable()) return;
    d.stopping = true;
    (void)!::write(d.wake[1], "s", 1);
    d.thread.join();
    closeFd(d.cmdFd);
    closeFd(d.evtFd);
    closeFd(d.listenFd);
    closeFd(d.wake[0]);
    closeFd(d.wake[1]);
}

std::uint16_t Emulator::Port() const {
    return impl_->port;
}

// Command and event connections arrive at the same listening port, where accepted() tells them
// apart by their first packet, so the same number is given twice.
std::string Emulator::PortPath() const {
    const std::string p = std::to_string(Port());
    return "ptpip:127.0.0.1:" + p + ":" + p;
}

std::vector<std::int32_t> Emulator::FocusSteps() const {
    std::lock_guard lock(impl_->m);
    return impl_->focusSteps;
}

void Emulator::SetFaults(const Faults& faults) {
    std::lock_guard lock(impl_->m);
    impl_->faults = faults;
}

Faults Emulator::CurrentFaults() const {
    std::lock_guard lock(impl_->m);
    return impl_->faults;
}

// Only the count of free shots drops to zero. Files already stored stay, and deleting a shot makes
// room for one more.
void Emulator::FillCard() {
    std::lock_guard lock(impl_->m);
    impl_->shotsLeft = 0;
    impl_->updateShots();
}

// Only asks for it: the sockets belong to the server thread, which closes them in goneDark(). The
// flag is set before the pipe is written, so the woken thread is sure to see it.
void Emulator::Vanish() {
    {
        std::lock_guard lock(impl_->m);
        impl_->vanishDue = true;
    }
    if (impl_->wake[1] >= 0) (void)!::write(impl_->wake[1], "v", 1);
}

bool Emulator::Reappear() {
    Impl& d = *impl_;
    // Looks every 5 ms for up to 2 seconds. The condition runs with `m` held, so it must not lock
    // the mutex itself.
    const auto waitFor = [&d](const std::function<bool()>& done) {
        const auto until = Clock::now() + std::chrono::seconds(2);
        while (Clock::now() < until) {
            {
                std::lock_guard lock(d.m);
                if (done()) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    };
    // Off first, then on: the server thread listens again.
    if (!waitFor([&d] { return d.vanished || !d.vanishDue; })) return false;
    {
        std::lock_guard lock(d.m);
        // No switching off was pending, so the body is on already.
        if (!d.vanished) return true;
        d.reappearDue = true;
        d.reappearFailed = false;
    }
    (void)!::write(d.wake[1], "r", 1);
    bool on = false;
    // A failed attempt to listen ends the wait early. After a timeout `on` keeps its last value,
    // false.
    waitFor([&d, &on] {
        on = !d.vanished;
        return on || d.reappearFailed;
    });
    return on;
}

// Acts as if the setting were changed on the body itself: the host learns of it from a queued
// record. An empty list of choices accepts every value; text properties, unknown codes and the
// generic flavour are turned down.
bool Emulator::TurnDial(std::uint16_t code, std::uint32_t value) {
    std::lock_guard lock(impl_->m);
    EosProp* p = impl_->props.find(code);
    if (!impl_->eos() || !p || p->kind == PropKind::Str) return false;
    bool allowed = p->choices.empty();
    for (std::uint32_t c : p->choices) allowed = allowed || c == value;
    if (!allowed) return false;
    p->value = value;
    impl_->queueValue(code);
    return true;
}

std::uint32_t Emulator::Property(std::uint16_t code) const {
    std::lock_guard lock(impl_->m);
    return impl_->props.value(code);
}

std::string Emulator::PropertyText(std::uint16_t code) const {
    std::lock_guard lock(impl_->m);
    const EosProp* p = impl_->props.find(code);
    return p ? p->text : std::string();
}

std::vector<std::uint16_t> Emulator::Operations() const {
    std::lock_guard lock(impl_->m);
    return impl_->ops;
}

std::int32_t Emulator::Releases() const {
    std::lock_guard lock(impl_->m);
    return impl_->releases;
}

std::int32_t Emulator::Pictures() const {
    std::lock_guard lock(impl_->m);
    return impl_->pictures;
}

// Counts files, not shots: a RAW and JPEG pair makes two. Folders and pictures waiting in RAM are
// left out.
std::int32_t Emulator::FilesOnCard() const {
    std::lock_guard lock(impl_->m);
    return static_cast<std::int32_t>(std::count_if(
        impl_->objects.begin(), impl_->objects.end(),
        [](const auto& e) { return e.second.storage != 0 && e.second.format != kFolder; }));
}

bool Emulator::Connected() const {
    std::lock_guard lock(impl_->m);
    return impl_->connected;
}

// ---- Server thread

void Emulator::Impl::serve() {
    while (!stopping) {
        // The wait is cut to the nearest timer. With one 50 ms away poll() waits 50, with one 900
        // ms away it waits the full 200, and one overdue by 3 ms gives -3, which is raised to 0
        // because a negative timeout would wait without end.
        int timeout = 200;
        {
            std::lock_guard lock(m);
            const auto now = Clock::now();
            for (const auto& t : timers) {
                const auto ms =
                    std::chrono::duration_cast<std::chrono::milliseconds>(t.first - now).count();
                timeout = std::max<int>(0, std::min<int>(timeout, static_cast<int>(ms)));
            }
        }
        // poll() ignores negative descriptors and reports no events for them, so closed sockets
        // need no special handling here.
        pollfd fds[4] = {
            {wake[0], POLLIN, 0}, {listenFd, POLLIN, 0}, {cmdFd, POLLIN, 0}, {evtFd, POLLIN, 0}};
        ::poll(fds, 4, timeout);
        if (stopping) break;

        // Due callbacks are moved out and run after the lock is released: takePicture() locks `m`
        // itself, and a std::mutex locked twice by one thread would hang it.
        std::vector<std::function<void()>> due;
        {
            std::lock_guard lock(m);
            const auto now = Clock::now();
            for (auto it = timers.begin(); it != timers.end();) {
                if (it->first <= now) {
                    due.push_back(std::move(it->second));
                    it = timers.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (auto& f : due) f();

        // The bytes themselves are not looked at. What is to be done is read from the flags, so
        // several wakes may merge into one.
        if (fds[0].revents & POLLIN) {
            char buf[16];
            while (::read(wake[0], buf, sizeof buf) > 0) {
            }
        }
        bool dark;
        {
            std::lock_guard lock(m);
            dark = vanishDue && !vanished;
        }
        if (dark) {
            goneDark();
            // The poll results belong to sockets that have just been closed, so the rest of the
            // pass is skipped.
            continue;
        }
        bool back;
        {
            std::lock_guard lock(m);
            back = reappearDue;
            reappearDue = false;
        }
        // The new listening socket was not in this pass's poll set, so its first connection is
        // accepted on the next pass.
        if (back) switchedOn();
        if (listenFd >= 0 && (fds[1].revents & POLLIN)) {
            const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) accepted(fd);
        }
        // A hangup or an error goes through ReadPacket too, where the failed read ends the
        // session.
        if (cmdFd >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) {
            Packet p;
            if (!ReadPacket(cmdFd, p, kReadTimeoutMs))
                endSession();
            else
                command(p);
        }
        // Losing the event connection closes just that socket; the command connection and the
        // session carry on.
        if (evtFd >= 0 && (fds[3].revents & (POLLIN | POLLHUP | POLLERR))) {
            Packet p;
            if (!ReadPacket(evtFd, p, kReadTimeoutMs))
                closeFd(evtFd);
            else if (p.type == kPing)
                WritePacket(evtFd, kPong, {});
        }
    }
}

// `vanished` is set only after the sockets are closed, so Reappear() cannot go ahead while the old
// listener still holds the port. Clearing the timers drops an exposure under way; stored objects
// are kept.
void Emulator::Impl::goneDark() {
    closeFd(cmdFd);
    closeFd(evtFd);
    closeFd(listenFd);  // a body that is off refuses every connection
    std::lock_guard lock(m);
    vanished = true;
    connected = false;
    session = false;
    timers.clear();
}

void Emulator::Impl::switchedOn() {
    listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // Uses the number Start() ended up with, not the option, which may be 0, so that the host
    // finds the body at the same address again.
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool listening = listenFd >= 0 &&
                           ::bind(listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                           ::listen(listenFd, 4) == 0;
    if (!listening) closeFd(listenFd);
    std::lock_guard lock(m);
    // On failure the body stays dark with both flags set, and a later Reappear() can try again.
    if (listening) {
        vanished = false;
        vanishDue = false;
    }
    reappearFailed = !listening;
}

// The first packet decides what a connection is for. From here on the descriptor is either stored
// as the command or event socket or closed.
void Emulator::Impl::accepted(int fd) {
    // Answers go out as several small packets: without this each would wait
    // for the host's delayed acknowledgement.
    const int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    Packet p;
    if (!ReadPacket(fd, p, kReadTimeoutMs)) {
        ::close(fd);
        return;
    }
    bool refuse;
    {
        std::lock_guard lock(m);
        refuse = faults.refuse;
    }
    // The host's opening packet has been read by now, so it gets a proper refusal in reply and not
    // just a dropped connection.
    if (refuse) {
        WritePacket(fd, kInitFail, Writer().u32(1).take());
        ::close(fd);
        return;
    }
    if (p.type == kInitCommandRequest) {
        // A new host takes the body over from an old one.
        endSession();
        // Must follow endSession(), which closes whatever `cmdFd` holds and would otherwise shut
        // the new connection.
        cmdFd = fd;
        Writer w;
        {
            std::lock_guard lock(m);
            w.u32(++connection);
            connected = true;
        }
        // After the connection number come a 16-byte identifier running from 0xA0 to 0xAF, the
        // model name as zero-ended 16-bit characters, and protocol version 1.0.
        for (int i = 0; i < 16; ++i) w.u8(static_cast<std::uint8_t>(0xA0 + i));
        for (char c : o.model) w.u16(static_cast<unsigned char>(c));
        w.u16(0).u32(0x00010000);
        WritePacket(cmdFd, kInitCommandAck, w.take());
    } else if (p.type == kInitEventRequest && cmdFd >= 0) {
        // An event connection is taken only beside a command connection, and a new one replaces
        // the old.
        closeFd(evtFd);
        evtFd = fd;
        WritePacket(evtFd, kInitEventAck, {});
    } else {
        WritePacket(fd, kInitFail, Writer().u32(1).take());
        ::close(fd);
    }
}

// Locks `m` itself, so callers must not hold it. It may run with nothing open, as it does for the
// first host. Card files, shot counts and picture numbers outlive the connection; queued records
// and running exposures do not.
void Emulator::Impl::endSession() {
    closeFd(cmdFd);
    closeFd(evtFd);
    std::lock_guard lock(m);
    session = false;
    connected = false;
    records.clear();
    timers.clear();
    dumpDue = true;
    // Pictures waiting in RAM for the computer are lost with the connection.
    for (auto it = objects.begin(); it != objects.end();)
        it = it->second.storage == 0 ? objects.erase(it) : std::next(it);
}

// Returns true once the full time has passed and false when the body is stopped or switched off
// meanwhile. The wake byte is left in the pipe for serve() to drain. It blocks the server thread,
// so timers falling due during the pause run late.
bool Emulator::Impl::pause(int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (!stopping) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) return true;
        pollfd pfd{wake[0], POLLIN, 0};
        ::poll(&pfd, 1, static_cast<int>(left));
        std::lock_guard lock(m);
        if (vanishDue) return false;
    }
    return false;
}

// Expects a start packet with the total length, then data packets up to an end packet. False makes
// command() end the session, since what follows on the socket could no longer be told apart from
// commands.
bool Emulator::Impl::readDataPhase(Bytes& data) {
    Packet p;
    if (!ReadPacket(cmdFd, p, kReadTimeoutMs) || p.type != kStartData) return false;
    Reader r(p.payload);
    r.u32();
    const std::uint64_t total = r.u64();
    while (data.size() < total) {
        if (!ReadPacket(cmdFd, p, kReadTimeoutMs)) return false;
        if (p.type != kData && p.type != kEndData) return false;
        // The first four bytes of each packet repeat the transaction number and are not part of
        // the data.
        data.insert(data.end(), p.payload.begin() + 4, p.payload.end());
        if (p.type == kEndData) break;
    }
    // With 12 bytes announced, packets of 8 and 4 pass; an end packet after the first 8 fails, and
    // so does running past 12.
    return data.size() == total;
}

void Emulator::Impl::command(const Packet& p) {
    if (p.type == kPing) {
        WritePacket(cmdFd, kPong, {});
        return;
    }
    if (p.type != kCommandRequest) return;
    Reader r(p.payload);
    const std::uint32_t phase = r.u32();
    const std::uint16_t code = r.u16();
    const std::uint32_t transaction = r.u32();
    // PTP allows an operation at most five parameters.
    std::vector<std::uint32_t> params;
    while (r.left() >= 4 && params.size() < 5) params.push_back(r.u32());
    Bytes data;
    // The data must be taken off the socket before the operation is answered, or its packets would
    // be read as the next commands. The two property setters count as sending data whatever phase
    // the request states.
    const bool dataOut =
        phase == 2 || code == kSetDevicePropValue || code == kEosSetDevicePropValueEx;
    if (dataOut && !readDataPhase(data)) {
        endSession();
        return;
    }
    if (o.verbose) std::fprintf(stderr, "ptpip-emulator: operation %04x\n", code);
    Reply reply;
    int lateMs = 0;
    {
        std::lock_guard lock(m);
        ops.push_back(code);
        // A slow operation of 0 delays every operation; any other value delays only that code.
        if (faults.slowMs > 0 && (faults.slowOperation == 0 || faults.slowOperation == code))
            lateMs = faults.slowMs;
        reply = dispatch(code, params, data, transaction);
    }
    // The pause and the sending happen without the lock, so other threads can look at the state
    // meanwhile. If the pause is cut short the host gets no answer, although the operation has
    // already taken effect.
    if (lateMs > 0 && !pause(lateMs)) return;
    send(transaction, reply);
}

void Emulator::Impl::send(std::uint32_t transaction, const Reply& r) {
    if (cmdFd < 0) return;
    bool ok = true;
    if (r.hasData) {
        ok = WritePacket(cmdFd, kStartData, Writer().u32(transaction).u64(r.data.size()).take());
        std::size_t done = 0;
        // A do loop, so that empty data still sends one end packet. 150000 bytes go out as 65536,
        // 65536 and 18928, the last of them marked as the end.
        do {
            const std::size_t n = std::min(kChunk, r.data.size() - done);
            const bool last = done + n == r.data.size();
            Writer w;
            w.u32(transaction);
            w.bytes(Bytes(r.data.begin() + static_cast<std::ptrdiff_t>(done),
                          r.data.begin() + static_cast<std::ptrdiff_t>(done + n)));
            ok = ok && WritePacket(cmdFd, last ? kEndData : kData, w.take());
            done += n;
        } while (ok && done < r.data.size());
    }
    Writer w;
    w.u16(r.code).u32(transaction);
    for (std::uint32_t v : r.params) w.u32(v);
    if (!ok || !WritePacket(cmdFd, kCommandResponse, w.take())) endSession();
}

// Without an event connection the event is dropped, not kept for later.
void Emulator::Impl::event(std::uint16_t code, std::uint32_t transaction,
                           std::vector<std::uint32_t> params) {
    if (o.verbose)
        std::fprintf(stderr, "ptpip-emulator: event %04x%s\n", code,
                     evtFd < 0 ? " (no connection)" : "");
    if (evtFd < 0) return;
    Writer w;
    w.u16(code).u32(transaction);
    for (std::uint32_t v : params) w.u32(v);
    WritePacket(evtFd, kEvent, w.take());
}

// ---- Operations (with `m` held)

Reply Emulator::Impl::dispatch(std::uint16_t code, const std::vector<std::uint32_t>& params,
                               const Bytes& data, std::uint32_t transaction) {
    // Parameters the host left out read as 0.
    const auto param = [&](std::size_t i) { return i < params.size() ? params[i] : 0u; };
    // Device information is answered before the session check, because hosts may ask for it
    // without opening a session.
    if (code == kGetDeviceInfo) return Data(deviceInfo());
    if (code == kOpenSession) {
        if (session) return Code(kSessionAlreadyOpen);
        session = true;
        dumpDue = true;
        return Code(kOk);
    }
    if (!session) return Code(kSessionNotOpen);
    switch (code) {
        case kCloseSession:
            session = false;
            return Code(kOk);
        case kGetStorageIds:
        case kEosGetStorageIds:
            return Data(Writer().u32(1).u32(kCardStorage).take());
        case kGetStorageInfo:
        case kEosGetStorageInfo:
            if (param(0) != kCardStorage) return Code(kInvalidStorage);
            return Data(storageInfo());
        case kGetNumObjects:
        case kGetObjectHandles: {
            const std::uint32_t storage = param(0), parent = param(2);
            std::vector<std::uint32_t> handles;
            for (const auto& [h, ob] : objects) {
                // Pictures in RAM have parent 0 and would otherwise be listed as if they lay at
                // the top level of the card.
                if (ob.storage == 0) continue;
                if (storage != 0xFFFFFFFF && storage != 0 && storage != ob.storage) continue;
                // Parent 0xFFFFFFFF asks for the top level only, which gives just the DCIM folder;
                // 0 sets no limit; any other handle gives its direct children.
                if (parent == 0xFFFFFFFF ? ob.parent != 0 : parent != 0 && ob.parent != parent)
                    continue;
                handles.push_back(h);
            }
            if (code == kGetNumObjects)
                return Code(kOk, {static_cast<std::uint32_t>(handles.size())});
            Writer w;
            w.u32(static_cast<std::uint32_t>(handles.size()));
            for (std::uint32_t h : handles) w.u32(h);
            return Data(w.take());
        }
        case kGetObjectInfo: {
            const auto it = objects.find(param(0));
            if (it == objects.end()) return Code(kInvalidHandle);
            return Data(objectInfo(it->second));
        }
        case kGetObject:
        case kGetPartialObject: {
            const auto it = objects.find(param(0));
            if (it == objects.end() || it->second.format == kFolder) return Code(kInvalidHandle);
            const Bytes& b = it->second.bytes;
            if (code == kGetObject) return Data(b);
            // Clamping the start first keeps the subtraction below from wrapping. Of a 100-byte
            // file, 50 bytes from 90 give 10; a start of 200 becomes 100, leaves nothing and is
            // refused.
            const std::size_t from = std::min<std::size_t>(param(1), b.size());
            const std::size_t n = std::min<std::size_t>(param(2), b.size() - from);
            if (n == 0) return Code(kInvalidValue);
            Reply r = Data(Bytes(b.begin() + static_cast<std::ptrdiff_t>(from),
                                 b.begin() + static_cast<std::ptrdiff_t>(from + n)));
            r.params = {static_cast<std::uint32_t>(n)};
            return r;
        }
        case kGetThumb:
            return Code(kNoThumbnail);
        case kDeleteObject: {
            const auto it = objects.find(param(0));
            if (it == objects.end() || it->second.format == kFolder) return Code(kInvalidHandle);
            const Object gone = std::move(it->second);
            objects.erase(it);
            // A shot's room on the card comes back with the last of its files
            // (a RAW and a JPEG picture share a name).
            const std::string stem = gone.name.substr(0, gone.name.rfind('.'));
            const bool twinLeft = std::any_of(objects.begin(), objects.end(), [&](const auto& e) {
                return e.second.storage != 0 && e.second.format != kFolder &&
                       e.second.name.substr(0, e.second.name.rfind('.')) == stem;
            });
            // With a pair, deleting IMG_0001.CR2 frees nothing while IMG_0001.JPG is there;
            // deleting that one as well frees one shot. The count never rises above what the card
            // started with.
            if (gone.storage != 0 && !twinLeft && shotsLeft < o.shotsLeft) {
                ++shotsLeft;
                updateShots();
            }
            return Code(kOk);
        }
        default:
            break;
    }
    // Operations shared by both flavours have been answered above; from here the two sets are
    // separate.
    if (!eos()) {
        const auto findProp = [&](std::uint32_t c) -> GenericProp* {
            for (GenericProp& g : generic)
                if (g.code == c) return &g;
            return nullptr;
        };
        const auto value = [](Writer& w, const GenericProp& g, std::uint32_t v) {
            if (g.type == 6)
                w.u32(v);
            else
                w.u16(static_cast<std::uint16_t>(v));
        };
        switch (code) {
            case kInitiateCapture:
                return release();
            case kGetDevicePropDesc: {
                GenericProp* g = findProp(param(0));
                if (!g) return Code(kPropNotSupported);
                Writer w;
                // A PTP property description: code, type, 1 for writable, default and current
                // value, then 2 for a list of choices with its length. The current value also
                // stands in for the default.
                w.u16(g->code).u16(g->type).u8(1);
                value(w, *g, g->value);
                value(w, *g, g->value);
                w.u8(2).u16(static_cast<std::uint16_t>(g->choices.size()));
                for (std::uint32_t c : g->choices) value(w, *g, c);
                return Data(w.take());
            }
            case kGetDevicePropValue: {
                GenericProp* g = findProp(param(0));
                if (!g) return Code(kPropNotSupported);
                Writer w;
                value(w, *g, g->value);
                return Data(w.take());
            }
            case kSetDevicePropValue: {
                GenericProp* g = findProp(param(0));
                if (!g) return Code(kPropNotSupported);
                Bytes copy = data;
                Reader r(copy);
                const std::uint32_t v = g->type == 6 ? r.u32() : r.u16();
                bool allowed = false;
                for (std::uint32_t c : g->choices) allowed = allowed || c == v;
                if (!r.ok() || !allowed) return Code(kInvalidValue);
                // Reached only with a listed value, so the stored value is one of the choices at
                // all times.
                g->value = v;
                return Code(kOk);
            }
            default:
                return Code(kNotSupported);
        }
    }
    switch (code) {
        // For example, 1048576 free clusters of 4096 bytes are 4 GiB, or 1024 pictures of 4 MiB.
        // That product no longer fits in 32 bits, hence the wider type, and the result is capped
        // to fit the property.
        case kEosPcHddCapacity:
            // The host's free room: free clusters, bytes per cluster.
            pcShots = static_cast<std::uint32_t>(std::min<std::uint64_t>(
                0xFFFFFFFFu, static_cast<std::uint64_t>(param(0)) * param(1) / kPictureBytes));
            updateShots();
            return Code(kOk);
        case kEosSetRemoteMode:
        case kEosSetUiLock:
        case kEosResetUiLock:
        case kEosKeepDeviceOn:
            return Code(kOk);
        case kEosSetEventMode:
            // A body in a new event mode reports all its properties again.
            dumpDue = true;
            return Code(kOk);
        case kEosGetEvent: {
            Writer w;
            // The dump goes first, then the queued changes in order. Clearing both marks means
            // each is delivered once.
            if (dumpDue) props.appendDump(w);
            dumpDue = false;
            for (const Bytes& rec : records) w.bytes(rec);
            records.clear();
            // A record of 8 bytes with type 0 closes the list, and is sent alone when there is
            // nothing to report.
            w.u32(8).u32(0);
            return Data(w.take());
        }
        case kEosSetDevicePropValueEx: {
            std::uint16_t changed = 0;
            const std::uint16_t rc = props.set(data, changed);
            if (rc == kOk) queueValue(changed);
            // Changing the destination also changes which count of free shots applies, so that is
            // reported right behind it.
            if (rc == kOk && changed == eos::kCaptureDestination) updateShots();
            return Code(rc);
        }
        case kEosRemoteRelease:
            return release();
        case kEosTransferComplete: {
            const auto it = objects.find(param(0));
            // Only a copy waiting in RAM is dropped; a file on the card stays, and the answer is
            // OK either way.
            if (it != objects.end() && it->second.storage == 0) objects.erase(it);
            return Code(kOk);
        }
        case kEosDriveLens: {
            if (!o.driveLens) return Code(kNotSupported);
            // 1 to 3 towards the near end, 0x8000 with 1 to 3 towards the far end.
            const std::uint32_t step = param(0) & 0x7FFF;
            if (step < 1 || step > 3) return Code(kInvalidValue);
            const std::int32_t size = static_cast<std::int32_t>(step);
            // The top bit gives the direction and the rest the size: 0x8002 is noted as 2 and
            // 0x0003 as -3, while 0x0004 has been refused above.
            focusSteps.push_back(param(0) & 0x8000 ? size : -size);
            return Code(kOk);
        }
        case kEosGetViewFinderData: {
            if (faults.failPreview) return Code(kGeneralError);
            // No frame is given until the host has routed the viewfinder to the computer.
            if (!(props.value(eos::kEvfOutputDevice) & eos::kEvfToComputer))
                return Code(kEosNotReady);
            const Bytes jpeg =
                renderJpeg(o.liveViewWidth, o.liveViewHeight, angleFor(pictures), pictures, 70);
            Writer w;
            // The length covers its own field and the type field as well, hence the extra 8.
            w.u32(static_cast<std::uint32_t>(jpeg.size() + 8)).u32(1).bytes(jpeg);
            return Data(w.take());
        }
        default:
            (void)transaction;
            return Code(kNotSupported);
    }
}

// Answers at once; the picture follows when the timer falls due. A busy fault is used up by one
// with each refusal and is looked at before the room on the card. Room is checked only when the
// picture goes to the card, which it always does in the generic flavour.
Reply Emulator::Impl::release() {
    ++releases;
    if (faults.busyReleases > 0) {
        --faults.busyReleases;
        return Code(kDeviceBusy);
    }
    const bool toCard =
        !eos() || props.value(eos::kCaptureDestination) != eos::kDestinationComputer;
    if (toCard && shotsLeft == 0) {
        // EOS: the release is refused with result 7, "no room on the card".
        if (eos()) return Code(kOk, {7});
        return Code(0x200C);  // store full
    }
    // With this fault set the release is still answered as a success, but no picture ever comes.
    if (!faults.noPicture) {
        const std::uint32_t transaction = 0;
        timers.emplace_back(Clock::now() + std::chrono::milliseconds(o.exposureMs),
                            [this, transaction] { takePicture(transaction); });
    }
    return eos() ? Code(kOk, {0}) : Code(kOk);
}

// Runs on the server thread from a timer and takes the lock for the whole rendering, so it must be
// called with `m` free.
void Emulator::Impl::takePicture(std::uint32_t transaction) {
    std::lock_guard lock(m);
    // The host closed the session during the exposure, so nothing is taken or counted.
    if (!session) return;
    ++pictures;
    ++fileNumber;
    const double angle = angleFor(pictures);
    const bool toCard =
        !eos() || props.value(eos::kCaptureDestination) != eos::kDestinationComputer;
    const std::uint32_t format = eos() ? props.value(eos::kImageFormat) : eos::kLargeFineJpeg;
    char base[16];
    // Only four digits are used, so picture 10000 is named IMG_0000.
    std::snprintf(base, sizeof base, "IMG_%04d", fileNumber % 10000);

    std::vector<std::uint32_t> made;
    Object jpeg;
    jpeg.format = kJpeg;
    jpeg.name = std::string(base) + ".JPG";
    // The bits from 12 upwards choose the JPEG's size: 0 is full, 1 three quarters and 2 or more
    // half. A width of 6000 becomes 6000, 4500 or 3000. The RAW file is always full size.
    const bool small = (format >> 12) >= 2, medium = (format >> 12) == 1;
    jpeg.width = small ? o.pictureWidth / 2 : medium ? o.pictureWidth * 3 / 4 : o.pictureWidth;
    jpeg.height = small ? o.pictureHeight / 2 : medium ? o.pictureHeight * 3 / 4 : o.pictureHeight;
    jpeg.bytes = renderJpeg(jpeg.width, jpeg.height, angle, pictures, 90);
    if (FormatHasRaw(format)) {
        Object raw;
        raw.format = kCr2;
        raw.name = std::string(base) + ".CR2";
        raw.width = o.pictureWidth;
        raw.height = o.pictureHeight;
        imaging::PixelArray picture;
        camera::RenderStudio(picture, raw.width, raw.height, angle, {});
        const std::string standIn = camera::MakeRawStandIn(
            picture, camera::FormatStudioStamp({angle, 0, pictures, o.model}));
        raw.bytes.assign(standIn.begin(), standIn.end());
        raw.storage = toCard ? kCardStorage : 0;
        raw.parent = toCard ? kPictureFolder : 0;
        // Stored before the JPEG, so the RAW file has the lower handle and is announced first.
        made.push_back(store(std::move(raw)));
    }
    if (FormatHasJpeg(format)) {
        jpeg.storage = toCard ? kCardStorage : 0;
        jpeg.parent = toCard ? kPictureFolder : 0;
        made.push_back(store(std::move(jpeg)));
    }
    // One shot is used up however many files it makes. The test for zero is needed because two
    // releases may both be accepted while one shot is left, and the unsigned count would wrap.
    if (toCard && shotsLeft > 0) {
        --shotsLeft;
        updateShots();
    }
    for (std::uint32_t h : made) {
        const Object& ob = objects[h];
        if (!eos()) {
            event(kObjectAdded, transaction, {h});
            continue;
        }
        Writer w;
        if (toCard) {
            w.u32(0).u32(eos::kObjectAddedEx).u32(h).u32(ob.storage).u16(ob.format).u16(0);
            w.u32(0).u32(0).u32(static_cast<std::uint32_t>(ob.bytes.size())).u32(ob.parent);
            w.u32(0).cstr(ob.name);
        } else {
            w.u32(0).u32(eos::kRequestObjectTransfer).u32(h).u16(ob.format).u16(0).u32(0);
            w.u32(static_cast<std::uint32_t>(ob.bytes.size())).u32(0).cstr(ob.name);
        }
        while (w.size() % 4) w.u8(0);
        // The record's length was written as 0 and is filled in now that it is known, padding
        // included: 41 bytes are padded to 44, and 44 is what is stored.
        w.put32(0, static_cast<std::uint32_t>(w.size()));
        records.push_back(w.take());
    }
    // Follows the announcements of all files, so a host may take it as the end of the shot.
    if (!eos() && !faults.noCaptureComplete) event(kCaptureComplete, transaction, {});
}

std::uint32_t Emulator::Impl::store(Object ob) {
    // Handles only count up, so that of a deleted file is not given to the next one.
    const std::uint32_t h = nextHandle++;
    objects[h] = std::move(ob);
    return h;
}

// A stage callback takes precedence. It is called with `m` held, so it must not call back into the
// emulator's locking methods. Otherwise each picture turns the scene by 15 degrees: shot 1 is at
// 0, shot 2 at 15, and shot 25 is back at 0.
double Emulator::Impl::angleFor(std::int32_t shot) const {
    if (o.stage) return o.stage();
    return std::fmod(15.0 * (shot > 0 ? shot - 1 : 0), 360.0);
}

// Gives no bytes when rendering or encoding fails. The angle, shot number and model are put into
// the JPEG as a stamp.
Bytes Emulator::Impl::renderJpeg(std::int32_t width, std::int32_t height, double angle,
                                 std::int32_t shot, std::int32_t quality) const {
    imaging::PixelArray picture;
    if (!camera::RenderStudio(picture, width, height, angle, {})) return {};
    std::vector<std::uint8_t> jpeg;
    const std::string stamp = camera::FormatStudioStamp({angle, 0, shot, o.model});
    if (!imaging::EncodeJpeg(picture, quality, 1, jpeg, stamp)) return {};
    return jpeg;
}

// Available shots are counted where the pictures go: on the card, or, with
// the host as destination, in the room the host said it has.
void Emulator::Impl::updateShots() {
    if (!eos()) return;
    const bool toHost = props.value(eos::kCaptureDestination) == eos::kDestinationComputer;
    EosProp& p = *props.find(eos::kAvailableShots);
    const std::uint32_t shots = toHost ? pcShots : shotsLeft;
    // An unchanged count is not queued, so the host sees a record only for a real change.
    if (p.value == shots) return;
    p.value = shots;
    queueValue(eos::kAvailableShots);
}

// The record holds the value as it is now, so the property must be set before this is called, and
// the code must be one that `props` knows.
void Emulator::Impl::queueValue(std::uint16_t code) {
    if (!eos()) return;
    Writer w;
    props.appendValue(w, *props.find(code));
    records.push_back(w.take());
}

Bytes Emulator::Impl::deviceInfo() const {
    Writer w;
    w.u16(100);
    if (eos()) {
        w.u32(11).u16(100).str("");
    } else {
        w.u32(0).u16(0).str("");
    }
    w.u16(0);
    std::vector<std::uint16_t> operations = {kGetDeviceInfo,    kOpenSession,    kCloseSession,
                                             kGetStorageIds,    kGetStorageInfo, kGetNumObjects,
                                             kGetObjectHandles, kGetObjectInfo,  kGetObject,
                                             kGetThumb,         kDeleteObject,   kGetPartialObject};
    std::vector<std::uint16_t> events, properties;
    if (eos()) {
        for (std::uint16_t c :
             {kEosGetStorageIds, kEosGetStorageInfo, kEosRemoteRelease, kEosSetDevicePropValueEx,
              kEosSetRemoteMode, kEosSetEventMode, kEosGetEvent, kEosTransferComplete,
              kEosPcHddCapacity, kEosSetUiLock, kEosResetUiLock, kEosKeepDeviceOn,
              kEosGetViewFinderData})
            operations.push_back(c);
        // Listed only when the option is on, in line with dispatch(), which otherwise answers that
        // the operation is not supported.
        if (o.driveLens) operations.push_back(kEosDriveLens);
        events = {0xC181, 0xC186, 0xC189, 0xC18A};
    } else {
        for (std::uint16_t c :
             {kInitiateCapture, kGetDevicePropDesc, kGetDevicePropValue, kSetDevicePropValue})
            operations.push_back(c);
        events = {kObjectAdded, kCaptureComplete};
        properties = {kFNumber, kExposureTime, kExposureIndex};
    }
    w.u16s(operations).u16s(events).u16s(properties);
    w.u16s({kJpeg}).u16s({kJpeg, kCr2, kFolder});
    w.str(o.manufacturer).str(o.model).str("1-1.0.0").str(o.serial);
    return w.take();
}

Bytes Emulator::Impl::storageInfo() const {
    Writer w;
    w.u16(4).u16(2).u16(0);
    // The capacity is fixed at 8 GiB, while the free space is worked out from the shots left at 4
    // MiB each: 100 shots report 400 MiB.
    w.u64(8ull << 30).u64(static_cast<std::uint64_t>(shotsLeft) * (4u << 20)).u32(shotsLeft);
    w.str("SD").str("EOS_DIGITAL");
    return w.take();
}

Bytes Emulator::Impl::objectInfo(const Object& ob) const {
    const bool folder = ob.format == kFolder;
    Writer w;
    w.u32(ob.storage).u16(ob.format).u16(0).u32(static_cast<std::uint32_t>(ob.bytes.size()));
    // All thumbnail fields are zero, in keeping with the answer that there is no thumbnail.
    w.u16(0).u32(0).u32(0).u32(0);
    w.u32(static_cast<std::uint32_t>(ob.width)).u32(static_cast<std::uint32_t>(ob.height));
    w.u32(folder ? 0 : 24).u32(ob.parent).u16(folder ? 1 : 0).u32(0).u32(0);
    // Fixed dates keep the reply the same from run to run.
    w.str(ob.name).str("20240101T120000").str("20240101T120000").str("");
    return w.take();
}

}  // namespace korva::ptpip
