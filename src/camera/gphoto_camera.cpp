#include "camera/gphoto_camera.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <gphoto2/gphoto2-version.h>
#include <gphoto2/gphoto2.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <cerrno>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "camera/body_settings.h"
#include "camera/gphoto_values.h"
#include "camera/gphoto_worker.h"
#include "camera/live_frames.h"
#include "core/atomic_file.h"

static_assert(korva::camera::gphoto::kUsbClaimFailed == GP_ERROR_IO_USB_CLAIM);

namespace korva::camera {

namespace gp = gphoto;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

// Fractions of a millisecond are cut off and negative values become zero, so 1.5 gives 1500 ms and
// -2 gives no wait.
milliseconds within(double seconds) {
    return milliseconds(static_cast<long long>(std::max(0.0, seconds) * 1000.0));
}

// Seconds for a message: "5", "1.5".
std::string seconds(double s) {
    // Rounded to tenths before splitting, so 1.96 becomes 20 tenths and prints as "2". valueOf()
    // also uses this for the text of a range widget, which keeps such values to one decimal.
    const long tenths = std::lround(s * 10);
    std::string t = std::to_string(tenths / 10);
    if (tenths % 10) t += "." + std::to_string(tenths % 10);
    return t;
}

// Failures of the connection itself, after which the body is given up.
bool transportFailure(int rc) {
    // libgphoto2's error codes are negative, so the range reads backwards: it starts at the
    // serial-support code and runs down to the lock code, taking in the read, write and USB claim
    // failures between them.
    return rc == GP_ERROR_IO || rc == GP_ERROR_TIMEOUT ||
           (rc <= GP_ERROR_IO_SUPPORTED_SERIAL && rc >= GP_ERROR_IO_LOCK);
}

// The sockets of this process connected to a PTP/IP body.
std::vector<int> connectionsTo(const gp::PtpIpAddress& a) {
    std::vector<int> fds;
    in_addr host{};
    if (inet_pton(AF_INET, a.host.c_str(), &host) != 1) return fds;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return fds;
    while (const dirent* e = readdir(dir)) {
        const int fd = std::atoi(e->d_name);
        struct stat st {};
        // The directory's "." and ".." entries turn into 0 through atoi and fall out here together
        // with the three standard descriptors. Files and pipes fail the socket test.
        if (fd <= 2 || fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0 ||
            peer.sin_family != AF_INET || peer.sin_addr.s_addr != host.s_addr)
            continue;
        const std::uint16_t port = ntohs(peer.sin_port);
        if (port == a.commandPort || port == a.eventPort) fds.push_back(fd);
    }
    closedir(dir);
    return fds;
}

// A body that stopped answering over PTP/IP: its connections are shut down,
// so that a libgphoto2 call waiting on them comes back at once (with an I/O
// error) instead of when libgphoto2's own waits run out, or never.
void cutConnection(const gp::PtpIpAddress& a) {
    // shutdown() ends the traffic but leaves the descriptor open. Closing it here would free the
    // number while libgphoto2 still holds it, and the next file opened could receive it.
    for (const int fd : connectionsTo(a)) shutdown(fd, SHUT_RDWR);
}

// Whether a PTP/IP body has closed its end: libgphoto2 does not always say
// so in its error code.
bool connectionClosed(const gp::PtpIpAddress& a) {
    const std::vector<int> fds = connectionsTo(a);
    if (fds.empty()) return true;
    for (const int fd : fds) {
        char c;
        // MSG_PEEK leaves any waiting byte for libgphoto2 to read, and MSG_DONTWAIT keeps a quiet
        // connection from blocking. Zero means the body ended the stream; a quiet connection
        // returns -1 and counts as open.
        if (recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0) return true;
    }
    return false;
}

// libgphoto2 writes to its PTP/IP sockets with write(): a body that drops the
// connection would end the whole program with SIGPIPE. The write fails instead.
void ignoreBrokenPipes() {
    static std::once_flag once;
    // call_once limits this to the first camera made in the process. A SIGPIPE handler already
    // installed elsewhere stays in place, because the signal is ignored only where the default
    // action still applies.
    std::call_once(once, [] {
        struct sigaction current {};
        if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            signal(SIGPIPE, SIG_IGN);
    });
}

// libgphoto2 (2.5.30) closes descriptor 0 whenever it closes a PTP/IP camera,
// whatever that descriptor holds by then. With standard input closed, or once
// it has been closed that way, the next file or socket the program opens would
// get descriptor 0 and be closed under it at the next "Camera Off". The
// descriptor is kept on /dev/null instead, before and after every close.
void keepDescriptorZeroHarmless() {
    if (fcntl(0, F_GETFD) != -1 || errno != EBADF) return;
    const int fd = open("/dev/null", O_RDWR);  // the lowest free one: 0
    if (fd > 0) close(fd);                     // another thread took 0 first; it is theirs
}

// Widget names the parameter files leave out: actions, the session's own
// choices (storage, owner), clocks, and toggles that do something when set.
const std::set<std::string>& notParameters() {
    static const std::set<std::string> names = {
        "capture",         "viewfinder", "bulb",        "opcode",         "eosremoterelease",
        "eosmoviemode",    "uilock",     "remotemode",  "eventmode",      "capturetarget",
        "ownername",       "artist",     "copyright",   "autofocusdrive", "manualfocusdrive",
        "cancelautofocus", "datetime",   "datetimeutc", "syncdatetime",   "syncdatetimeutc",
        "output",          "movie",      "focuslock"};
    return names;
}

}  // namespace

// ---- What the worker thread owns

struct GphotoCamera::Core {
    enum class NoticeKind { Remote, ProgressA, ProgressB, View, Value, Flag, Lost, LiveStopped };
    // The four numbers depend on the kind: Remote uses them in the order of OnRemoteEvent, Value
    // carries a setting id and its index, the progress kinds a percentage, Flag 0 or 1. Lost puts
    // its `reported` mark in `a` and its text in `path`, which also holds the file for View and
    // the message for LiveStopped.
    struct Notice {
        NoticeKind kind;
        std::int32_t a = 0, b = 0, c = 0, d = 0;
        std::string path;
    };
    struct BodyFile {
        std::string folder, name;
    };
    // A widget's content copied out as text, so that the widget can be freed straight away.
    // Toggles and dates appear as whole numbers, for example "1" for a toggle that is on;
    // `choices` is filled for radio and menu widgets and stays empty otherwise.
    struct Value {
        CameraWidgetType type = GP_WIDGET_TEXT;
        std::string text;
        std::vector<std::string> choices;
        bool readOnly = false;
    };

    // The callbacks receive a raw pointer to this Core, so it must outlive the context, which the
    // destructor releases. `address` stays empty for a port that does not parse as PTP/IP, and the
    // socket checks and cuts are then skipped.
    explicit Core(GphotoOptions options) : o(std::move(options)) {
        address = gp::ParsePtpIpPort(o.port);
        ctx = gp_context_new();
        gp_context_set_error_func(ctx, &Core::onError, this);
        gp_context_set_cancel_func(ctx, &Core::onCancel, this);
    }
    ~Core() {
        closeBody();
        gp_context_unref(ctx);
    }

    GphotoOptions o;
    std::optional<gp::PtpIpAddress> address;  // of a PTP/IP body

    // Worker thread only.
    ::Camera* cam = nullptr;
    GPContext* ctx = nullptr;
    bool open = false;
    bool selected = false;
    Family family = Family::Eos;
    std::string lost;  // why the body went away; "" while it is there
    bool lostTold = false;
    bool lostNoticeDue = false;  // the windows are still to hear of it
    std::string lastError;       // libgphoto2's own words for the call under way
    std::deque<BodyFile> waiting;
    std::optional<BodyFile> announced;
    bool announcedSaved = false;
    Clock::time_point announcedAt;
    std::uint64_t filesSeen = 0;
    bool liveOn = false;
    std::string liveFolder;
    std::uint64_t liveFrames = 0;
    Clock::time_point nextFrame;
    std::optional<bool> previewWorks;
    std::set<std::string> widgetNames;     // of the open body's settings tree
    std::set<std::string> pictureFolders;  // on the body, of the pictures announced
    // Whether pictures stay on the body: until SetStorage chooses the
    // computer, nothing is deleted from it.
    bool keepOnBody = true;

    // Any thread.
    std::atomic<bool> cancel{false};
    std::atomic<std::int32_t> liveIntervalMs{50};
    // The last exposure time known, 0 when its label gives none. The worker writes it and
    // ReleaseShutter reads it on the caller's thread to lengthen its bound, hence the atomic.
    std::atomic<double> exposureSeconds{0};
    std::atomic<int> callsWaiting{0};  // operations queued or running
    // When libgphoto2 last did something for the body (while connecting).
    std::atomic<Clock::rep> lastSign{0};
    // Held while the sink runs, so the destructor's clearing of the sink waits for a notice in
    // progress, and later notices find nothing to call.
    std::mutex sinkMutex;
    std::function<void(const Notice&)> sink;

    static void onError(GPContext*, const char* text, void* data) {
        auto* c = static_cast<Core*>(data);
        // One failing call may report several texts. They are joined here, and lastError is
        // cleared before a new call so that words() does not quote an older failure.
        if (!c->lastError.empty()) c->lastError += "; ";
        c->lastError += text;
    }
    static void onLog(GPLogLevel, const char*, const char*, void* data) {
        static_cast<Core*>(data)->lastSign = Clock::now().time_since_epoch().count();
    }
    // While one lives, every line libgphoto2 logs (each request sent and
    // answer read) counts as a sign of life.
    struct Signs {
        explicit Signs(Core* c) : id(gp_log_add_func(GP_LOG_DEBUG, &Core::onLog, c)) {}
        ~Signs() {
            if (id >= 0) gp_log_remove_func(id);
        }
        Signs(const Signs&) = delete;
        Signs& operator=(const Signs&) = delete;
        int id;
    };
    static GPContextFeedback onCancel(GPContext*, void* data) {
        // libgphoto2 asks this while it works; call() sets the flag once a bound has run out,
        // which asks the library to abandon the work.
        return static_cast<Core*>(data)->cancel ? GP_CONTEXT_FEEDBACK_CANCEL
                                                : GP_CONTEXT_FEEDBACK_OK;
    }

    void notify(Notice n) {
        std::lock_guard lock(sinkMutex);
        if (sink) sink(n);
    }
    bool eos() const { return family == Family::Eos; }

    // A libgphoto2 call, again after a "busy" answer, with a growing pause.
    template <class F>
    int retry(F&& f) {
        // With a first pause of 100 ms and 3 retries, a body that stays busy is asked four times
        // with pauses of 100, 200 and 400 ms between, and the fourth busy answer is returned.
        // `cancel` stops further attempts. lastError is cleared per attempt, so the words belong
        // to the last one.
        std::int32_t pause = o.busyFirstMs;
        for (std::int32_t attempt = 0;; ++attempt) {
            lastError.clear();
            const int rc = f();
            if (rc != GP_ERROR_CAMERA_BUSY || attempt >= o.busyRetries || cancel) return rc;
            std::this_thread::sleep_for(milliseconds(pause));
            pause *= 2;
        }
    }

    std::string words(int rc) const {
        return gp::FailureWords(
            rc, lastError.empty() ? std::string(gp_result_as_string(rc)) : lastError);
    }

    // A failed libgphoto2 call as an error of the component, in libgphoto2's
    // words. A broken connection also gives the body up; this failure is
    // then the one report of it.
    CamError fail(int rc, const std::string& what) {
        // libgphoto2 does not always tell a closed connection by its code.
        const bool closed = !transportFailure(rc) && address && open && connectionClosed(*address);
        // The text is built before lose() runs, because closing the body clears lastError, where
        // words() finds libgphoto2's explanation.
        const std::string text =
            what + ": " + (closed ? std::string("the camera closed the connection") : words(rc));
        CamErrc code = CamErrc::NotAnswering;
        if (closed)
            code = CamErrc::NotAnswering;
        else if (rc == GP_ERROR_CAMERA_BUSY)
            code = CamErrc::Busy;
        else if (rc == GP_ERROR_NOT_SUPPORTED)
            code = CamErrc::Unsupported;
        else if (rc == GP_ERROR_BAD_PARAMETERS)
            code = CamErrc::BadArgument;
        else if (rc == GP_ERROR_NO_MEMORY || rc == GP_ERROR_NO_SPACE)
            code = CamErrc::CardFull;
        if (closed || transportFailure(rc)) {
            lose(text);
            // lose() resets lostTold, so the mark must be set after it. Otherwise usable() would
            // give the same reason a second time on the next operation.
            lostTold = true;
        }
        return {code, text};
    }

    // Whether operations can reach a body; a body that went away between
    // operations is reported once, by the first operation after.
    std::optional<CamError> usable(bool needSelection = true) {
        // The loss is looked at before `open`, since a lost body is also a closed one and its
        // reason would be hidden by the plainer message. After the first report the answer changes
        // to NoSession until openBody() or EndSession3 clears `lost`.
        if (!lost.empty()) {
            if (!lostTold) {
                lostTold = true;
                return CamFail(CamErrc::NotAnswering, "The camera stopped answering: " + lost);
            }
            return CamFail(CamErrc::NoSession, "The camera is not connected");
        }
        if (!open) return CamFail(CamErrc::NoSession, "No camera is connected");
        if (needSelection && !selected)
            return CamFail(CamErrc::NoSession, "No camera has been selected");
        return std::nullopt;
    }

    // ---- Session

    CamResult<> openBody() {
        if (open) return CamOk();
        const Signs signs(this);
        lost.clear();
        lostTold = false;
        std::string port = o.port, model = o.model;
        if (port.empty()) {
            CameraList* list = nullptr;
            gp_list_new(&list);
            lastError.clear();
            const int rc = gp_camera_autodetect(list, ctx);
            const int found = rc < 0 ? rc : gp_list_count(list);
            const char *name = nullptr, *value = nullptr;
            if (found > 0) {
                gp_list_get_name(list, 0, &name);
                gp_list_get_value(list, 0, &value);
                model = name ? name : "";
                port = value ? value : "";
            }
            gp_list_free(list);
            if (rc < 0) return fail(rc, "Unable to look for cameras");
            if (found <= 0) return CamOk();  // none attached: both counts are 0
        }
        if (model.empty() && port.rfind("ptpip:", 0) == 0) model = "PTP/IP Camera";

        gp_camera_new(&cam);
        if (!model.empty()) {
            CameraAbilitiesList* abilities = nullptr;
            gp_abilities_list_new(&abilities);
            gp_abilities_list_load(abilities, ctx);
            const int i = gp_abilities_list_lookup_model(abilities, model.c_str());
            CameraAbilities a;
            if (i >= 0 && gp_abilities_list_get_abilities(abilities, i, &a) >= 0)
                gp_camera_set_abilities(cam, a);
            gp_abilities_list_free(abilities);
            if (i < 0) {
                closeBody();
                return CamFail(CamErrc::BadArgument,
                               "libgphoto2 does not know the camera model \"" + model + "\"");
            }
        }
        GPPortInfoList* ports = nullptr;
        gp_port_info_list_new(&ports);
        gp_port_info_list_load(ports);
        const int p = gp_port_info_list_lookup_path(ports, port.c_str());
        GPPortInfo info;
        if (p >= 0 && gp_port_info_list_get_info(ports, p, &info) >= 0)
            gp_camera_set_port_info(cam, info);
        gp_port_info_list_free(ports);
        if (p < 0) {
            closeBody();
            return CamFail(CamErrc::BadArgument, "There is no camera port \"" + port + "\"");
        }
        const int rc = retry([&] { return gp_camera_init(cam, ctx); });
        if (rc < 0) {
            const CamError e{transportFailure(rc) ? CamErrc::NotAnswering : CamErrc::NoSession,
                             "Unable to connect to the camera at " + port + ": " + words(rc)};
            gp_camera_unref(cam);
            cam = nullptr;
            return e;
        }
        open = true;
        family = has("availableshots") || has("eosremoterelease") || has("eosserialnumber")
                     ? Family::Eos
                     : Family::PowerShot;
        if (const auto v = read("shutterspeed", nullptr))
            exposureSeconds = gp::ExposureSeconds(v.value().text).value_or(0);
        // The body reports every setting once as the session starts; only a
        // value that differs from these is a dial turned.
        shown.clear();
        for (const std::int32_t id : {kAperture, kShutterTime, kIso})
            if (const auto v = read(widgetOf(id), nullptr))
                if (const auto index = gp::IndexForLabel(id, v.value().text)) shown[id] = *index;
        return CamOk();
    }

    void closeBody() {
        if (cam) {
            lastError.clear();
            keepDescriptorZeroHarmless();
            gp_camera_exit(cam, ctx);
            gp_camera_unref(cam);
            keepDescriptorZeroHarmless();
            cam = nullptr;
        }
        open = false;
        selected = false;
        keepOnBody = true;
        forgetPictures();
        liveOn = false;
        previewWorks.reset();
        widgetNames.clear();
        pictureFolders.clear();
    }

    void forgetPictures() {
        waiting.clear();
        announced.reset();
    }

    // The body is gone (or has not answered): its connection is cut and it is
    // closed; operations say so until the camera is turned on again.
    void lose(const std::string& why) {
        // A body already closed keeps its first reason, because a second call returns here.
        if (!open) return;
        lost = why;
        lostTold = false;
        lostNoticeDue = true;
        // Cut before closing, so that the closing calls of libgphoto2 do not wait for an answer
        // from a silent PTP/IP body.
        if (address) cutConnection(*address);
        closeBody();
    }

    // ---- Widgets

    // Whether the body's settings tree has the widget. libgphoto2 answers a
    // single-widget request even for some widgets the body lacks, so the
    // tree is what counts; it is read again when a name is not in it.
    bool has(const std::string& name) {
        // A name found once is answered from the set, while a missing name costs a read of the
        // whole tree each time. When that read fails the answer is false and the set keeps its
        // earlier names.
        if (widgetNames.count(name)) return true;
        CameraWidget* root = nullptr;
        lastError.clear();
        if (gp_camera_get_config(cam, &root, ctx) < 0) return false;
        widgetNames.clear();
        collectNames(root);
        gp_widget_free(root);
        return widgetNames.count(name) > 0;
    }

    void collectNames(CameraWidget* w) {
        const char* name = nullptr;
        if (gp_widget_get_name(w, &name) >= 0 && name) widgetNames.insert(name);
        for (int i = 0; i < gp_widget_count_children(w); ++i) {
            CameraWidget* child = nullptr;
            if (gp_widget_get_child(w, i, &child) >= 0) collectNames(child);
        }
    }

    static Value valueOf(CameraWidget* w) {
        Value v;
        gp_widget_get_type(w, &v.type);
        int ro = 0;
        gp_widget_get_readonly(w, &ro);
        v.readOnly = ro != 0;
        // gp_widget_get_value writes through an untyped pointer, so the variable must match the
        // widget's type: a string pointer, an int or a float. A mismatch would overwrite memory or
        // give nonsense. Strings still belong to the widget and are copied.
        switch (v.type) {
            case GP_WIDGET_TEXT:
            case GP_WIDGET_RADIO:
            case GP_WIDGET_MENU: {
                const char* s = nullptr;
                gp_widget_get_value(w, &s);
                v.text = s ? s : "";
                break;
            }
            case GP_WIDGET_TOGGLE:
            case GP_WIDGET_DATE: {
                int i = 0;
                gp_widget_get_value(w, &i);
                v.text = std::to_string(i);
                break;
            }
            case GP_WIDGET_RANGE: {
                float f = 0;
                gp_widget_get_value(w, &f);
                v.text = seconds(f);
                break;
            }
            default:
                break;
        }
        if (v.type == GP_WIDGET_RADIO || v.type == GP_WIDGET_MENU) {
            const int n = gp_widget_count_choices(w);
            for (int i = 0; i < n; ++i) {
                const char* c = nullptr;
                gp_widget_get_choice(w, i, &c);
                v.choices.push_back(c ? c : "");
            }
        }
        return v;
    }

    // A setting's value; Unsupported when the body has no such widget.
    CamResult<Value> read(const std::string& name, const char* what) {
        if (!has(name))
            return CamFail(CamErrc::Unsupported,
                           std::string("This camera has no ") + (what ? what : name.c_str()));
        CameraWidget* w = nullptr;
        const int rc =
            retry([&] { return gp_camera_get_single_config(cam, name.c_str(), &w, ctx); });
        // These two codes are answered without fail(), so a setting the body lacks does not count
        // against the connection.
        if (rc == GP_ERROR_BAD_PARAMETERS || rc == GP_ERROR_NOT_SUPPORTED)
            return CamFail(CamErrc::Unsupported,
                           std::string("This camera has no ") + (what ? what : name.c_str()));
        if (rc < 0) return fail(rc, "Unable to read " + std::string(what ? what : name.c_str()));
        Value v = valueOf(w);
        gp_widget_free(w);
        return v;
    }

    CamResult<> write(const std::string& name, const std::string& text, const std::string& what) {
        if (!has(name)) return CamFail(CamErrc::Unsupported, "This camera has no " + what);
        CameraWidget* w = nullptr;
        // The widget is fetched first because its type decides how the text is converted and its
        // read-only mark whether to go on. Nothing is changed on the body until
        // gp_camera_set_single_config below.
        int rc = retry([&] { return gp_camera_get_single_config(cam, name.c_str(), &w, ctx); });
        if (rc == GP_ERROR_BAD_PARAMETERS || rc == GP_ERROR_NOT_SUPPORTED)
            return CamFail(CamErrc::Unsupported, "This camera has no " + what);
        if (rc < 0) return fail(rc, "Unable to set " + what);
        const Value v = valueOf(w);
        if (v.readOnly) {
            gp_widget_free(w);
            return CamFail(CamErrc::BadArgument, "The camera's " + what + " cannot be changed");
        }
        int i = 0;
        float f = 0;
        switch (v.type) {
            case GP_WIDGET_TOGGLE:
            case GP_WIDGET_DATE:
                i = std::atoi(text.c_str());
                rc = gp_widget_set_value(w, &i);
                break;
            case GP_WIDGET_RANGE:
                // from_chars expects a decimal point whatever the locale, which matches the text
                // that seconds() makes for a range.
                std::from_chars(text.data(), text.data() + text.size(), f);
                rc = gp_widget_set_value(w, &f);
                break;
            default:
                rc = gp_widget_set_value(w, text.c_str());
                break;
        }
        if (rc >= 0)
            rc = retry([&] { return gp_camera_set_single_config(cam, name.c_str(), w, ctx); });
        gp_widget_free(w);
        if (rc < 0) {
            CamError e = fail(rc, "Unable to set " + what + " to \"" + text + "\"");
            // fail() has no case for the general GP_ERROR code and leaves it as NotAnswering.
            // Where the code is no transport failure, the value is taken as refused and the error
            // becomes BadArgument.
            if (e.code == CamErrc::NotAnswering && !transportFailure(rc))
                e.code = CamErrc::BadArgument;
            return e;
        }
        return CamOk();
    }

    // The widget of a setting id; a plain PTP body names its aperture "f-number".
    std::string widgetOf(std::int32_t id) {
        const std::string name = *gp::WidgetFor(id);
        if (id == kAperture && !has(name) && has("f-number")) return "f-number";
        return name;
    }

    // The body's choice that stands for program index `index` of setting `id`.
    CamResult<> writeIndex(std::int32_t id, std::int32_t index) {
        const std::string widget = widgetOf(id);
        const CamResult<Value> v = read(widget, nullptr);
        if (!v) return v.error();
        const std::vector<std::string>& list = ProgramList(id);
        const std::string wanted = index < static_cast<std::int32_t>(list.size())
                                       ? "\"" + list[index] + "\""
                                       : "entry " + std::to_string(index);
        const std::optional<std::size_t> choice = gp::ChoiceForIndex(id, index, v.value().choices);
        if (!choice)
            return CamFail(CamErrc::BadArgument,
                           "The camera offers no " + wanted + " for its " + widget);
        return write(widget, v.value().choices[*choice], widget);
    }

    // Pictures that still fit on the memory card, as the card's storage
    // information says; nothing when the body does not say.
    std::optional<std::int32_t> cardShots() {
        CameraStorageInformation* info = nullptr;
        int n = 0;
        // A failure here gives no answer rather than an error, and it does not give up the body,
        // as fail() is not involved.
        if (retry([&] { return gp_camera_get_storageinfo(cam, &info, &n, ctx); }) < 0)
            return std::nullopt;
        std::optional<std::int32_t> shots;
        for (int i = 0; i < n && !shots; ++i)
            if (info[i].fields & GP_STORAGEINFO_FREESPACEIMAGES)
                shots = static_cast<std::int32_t>(info[i].freeimages);
        free(info);
        return shots;
    }

    // A release that would have to keep its picture on a full card: the body
    // takes none, and may not say so.
    // Errors here are left to the release that follows to report.
    bool cardIsFull() {
        // An EOS body can send pictures to the computer, in which case a full card does not matter
        // and the answer is false. Other bodies are judged by their storage directly.
        if (eos()) {
            CameraWidget* w = nullptr;
            if (!has("capturetarget") ||
                retry([&] { return gp_camera_get_single_config(cam, "capturetarget", &w, ctx); }) <
                    0)
                return false;
            const bool toCard = valueOf(w).text == "Memory card";
            gp_widget_free(w);
            if (!toCard) return false;
        }
        // An empty optional compares unequal to 0, so a body that does not state its free pictures
        // is not taken for full.
        return cardShots() == 0;
    }

    // ---- Pictures

    void fileAdded(const CameraFilePath& path) {
        waiting.push_back({path.folder, path.name});
        pictureFolders.insert(path.folder);
        ++filesSeen;
        announce();
    }

    // The next picture is announced once the last one is saved, or has been
    // left unsaved for the hold time.
    void announce() {
        if (waiting.empty()) return;
        if (announced && !announcedSaved && Clock::now() - announcedAt < milliseconds(o.holdMs))
            return;
        // One left unsaved is not asked for again.
        if (announced && !announcedSaved) dropFromCache(*announced);
        announced = waiting.front();
        waiting.pop_front();
        announcedSaved = false;
        announcedAt = Clock::now();
        if (eos())
            notify({NoticeKind::Remote, 8, 2, 0, 2, {}});
        else
            notify({NoticeKind::Remote, 2, 1, 1, 0, {}});
    }

    // Aperture, time and ISO as last reported, by setting id.
    std::map<std::int32_t, std::int32_t> shown;

    // A setting turned on the body itself: "PTP Property d101 changed, ...".
    void propertyChanged(const std::string& text) {
        static const std::vector<std::pair<std::string, std::int32_t>> watched = {
            {"d101", kAperture}, {"d102", kShutterTime}, {"d103", kIso}};
        if (text.rfind("PTP Property ", 0) != 0) return;
        for (const auto& [code, id] : watched) {
            if (text.compare(13, 4, code) != 0) continue;
            const CamResult<Value> v = read(widgetOf(id), nullptr);
            if (!v) return;
            if (id == kShutterTime)
                exposureSeconds = gp::ExposureSeconds(v.value().text).value_or(0);
            const auto index = gp::IndexForLabel(id, v.value().text);
            if (!index) continue;
            const auto known = shown.find(id);
            if (known != shown.end() && known->second == *index) continue;
            shown[id] = *index;
            notify({NoticeKind::Value, id, *index, 0, 0, {}});
        }
    }

    // Takes over `data`, which libgphoto2 allocated, and frees it at the end. fileAdded() copies
    // the strings out of the path, so nothing keeps pointing into it.
    void handleEvent(CameraEventType type, void* data) {
        switch (type) {
            case GP_EVENT_FILE_ADDED:
                if (data) fileAdded(*static_cast<CameraFilePath*>(data));
                break;
            case GP_EVENT_CAPTURE_COMPLETE:
                notify({NoticeKind::Remote, 1, 1, 0, 0, {}});
                break;
            case GP_EVENT_UNKNOWN:
                if (data) propertyChanged(static_cast<const char*>(data));
                break;
            default:
                break;
        }
        free(data);
    }

    // Events waiting on the body; false when the body was lost.
    // `yield`: an operation waiting for the worker ends the polling early; a
    // slow body would otherwise hold it up past its bound.
    bool pollEvents(int timeoutMs, int most, bool yield = false) {
        // `open` is tested on each round because handling an event can itself lose the body,
        // through the read in propertyChanged().
        for (int i = 0; i < most && open && !(yield && callsWaiting > 0); ++i) {
            CameraEventType type = GP_EVENT_TIMEOUT;
            void* data = nullptr;
            lastError.clear();
            const int rc = gp_camera_wait_for_event(cam, timeoutMs, &type, &data, ctx);
            if (rc < 0) {
                free(data);
                // A closed connection is probed for as well, since the code alone may not show it.
                // Other errors end this round but keep the body, and the caller may poll again.
                if (transportFailure(rc) || (address && connectionClosed(*address))) {
                    lose("the connection was lost (" + words(rc) + ")");
                    return false;
                }
                return true;
            }
            handleEvent(type, data);
            if (type == GP_EVENT_TIMEOUT) break;
        }
        return open;
    }

    // After an operation: a body it found gone is said so in its error; the
    // windows hear of it too, to end the session.
    void afterCall() { tellLost(true); }

    // Tells the windows once that the body went away; `reported`: the call
    // that found it says so in its own error.
    void tellLost(bool reported) {
        if (!lostNoticeDue) return;
        lostNoticeDue = false;
        notify(
            {NoticeKind::Lost, reported ? 1 : 0, 0, 0, 0, "The camera stopped answering: " + lost});
    }

    // Between operations: live-view frames, the body's events, held pictures.
    void idle() {
        if (!open) return;
        // A body lost here is told to the windows now, and to the next
        // operation, with the reason.
        struct Untold {
            Core& c;
            ~Untold() {
                // Runs as idle() returns, by whichever path. fail() may have marked the loss as
                // told, but no operation is there to return that error, so the mark is taken back
                // for the next one.
                if (c.open) return;
                c.lostTold = false;
                c.tellLost(false);
            }
        } untold{*this};
        if (liveOn && Clock::now() >= nextFrame) {
            // Counted from now rather than from the time that was due, so a slow body does not
            // build up a backlog of frames. The interval is held to at least 10 ms.
            nextFrame = Clock::now() + milliseconds(std::max(10, liveIntervalMs.load()));
            if (const CamResult<> frame = grabFrame(); !frame) {
                liveOn = false;
                // A body gone altogether is told as such, once.
                if (open)
                    notify({NoticeKind::LiveStopped, 0, 0, 0, 0,
                            "Live view stopped: " + frame.error().message});
            }
        }
        // The hold time of an unsaved picture is checked again here; without this call a waiting
        // picture would stay unannounced until another file or save came.
        if (pollEvents(1, 8, true)) announce();
    }

    CamResult<> release() {
        if (auto e = usable()) return *e;
        if (cardIsFull())
            return CamFail(CamErrc::CardFull, "Unable to capture image: the memory card is full");
        const double exposure = exposureSeconds;
        // The exposure is added to the allowance: with 10 s for the capture and a 30 s exposure,
        // the picture may take 40 s.
        const auto deadline = Clock::now() + within(o.captureSeconds + exposure);
        if (!eos()) {
            // A plain body: libgphoto2 waits for the picture itself.
            CameraFilePath path{};
            const int rc =
                retry([&] { return gp_camera_capture(cam, GP_CAPTURE_IMAGE, &path, ctx); });
            if (rc < 0) return fail(rc, "Unable to capture image");
            fileAdded(path);
            return CamOk();
        }
        // Taken before the trigger, so that the first file handled afterwards ends the wait.
        // Further pictures of a bracketed series arrive through idle().
        const std::uint64_t before = filesSeen;
        // libgphoto2 2.5.30 loses 32 bytes at every EOS release while the
        // pictures go to the computer (it reads the capture destination's
        // description and then the shots left into one variable, and frees
        // only the second's list of values); nothing here can give them back.
        const int rc = retry([&] { return gp_camera_trigger_capture(cam, ctx); });
        if (rc < 0) return fail(rc, "Unable to capture image");
        while (filesSeen == before) {
            // The card is looked at again once time is up, to tell a card that has just filled
            // from a body that took no picture.
            if (Clock::now() >= deadline && cardIsFull())
                return CamFail(CamErrc::CardFull,
                               "Unable to capture image: the memory card is full");
            if (Clock::now() >= deadline)
                return CamFail(CamErrc::NotAnswering, "The camera took no picture within " +
                                                          seconds(o.captureSeconds + exposure) +
                                                          " s of the release");
            // Called without `yield`: this operation is itself counted in callsWaiting, so
            // yielding would skip each poll and the loop would spin until the deadline. The 100 ms
            // wait sets how often the deadline is looked at.
            if (!pollEvents(100, 1)) {
                lostTold = true;
                return CamFail(CamErrc::NotAnswering, "Unable to capture image: " + lost);
            }
        }
        return CamOk();
    }

    // State of one transfer, handed to the callbacks as their private pointer. The picture is
    // gathered in memory; `size` 0 means that the body did not state one, and `step` is the last
    // tenth reported.
    struct Download {
        Core* core;
        std::string bytes;
        std::uint64_t size = 0;
        std::int32_t step = 0;
    };

    // The handler's file is written to and not read back, so it reports a size of 0 and refuses
    // reads.
    static int downloadSize(void*, uint64_t* size) {
        *size = 0;
        return GP_OK;
    }

    static int downloadRead(void*, unsigned char*, uint64_t* len) {
        *len = 0;
        return GP_ERROR_NOT_SUPPORTED;
    }

    // Counts the bytes as they come and reports each further tenth; 100 only
    // once the file is stored.
    static int downloadWrite(void* priv, unsigned char* data, uint64_t* len) {
        auto* d = static_cast<Download*>(priv);
        d->bytes.append(reinterpret_cast<const char*>(data), *len);
        if (d->size > 0) {
            // With 2,000,000 bytes expected and 500,000 received, percent is 25 and step 2, so 20
            // is reported. The cap of 99 keeps step at 9 at the most, which leaves 100 to save().
            const std::uint64_t percent =
                std::min<std::uint64_t>(99, d->bytes.size() * 100 / d->size);
            const std::int32_t step = static_cast<std::int32_t>(percent / 10);
            if (step > d->step) {
                d->step = step;
                d->core->progress(step * 10);
            }
        }
        return GP_OK;
    }

    void progress(std::int32_t percent) {
        notify({eos() ? NoticeKind::ProgressA : NoticeKind::ProgressB, percent, 0, 0, 0, {}});
    }

    CamResult<> save(const std::string& path) {
        if (auto e = usable()) return *e;
        if (!announced) return CamFail(CamErrc::NoPicture, "No picture is waiting to be saved");
        const BodyFile file = *announced;
        Download d{this, {}, 0, 0};
        CameraFileInfo info{};
        if (retry([&] {
                return gp_camera_file_get_info(cam, file.folder.c_str(), file.name.c_str(), &info,
                                               ctx);
            }) >= 0 &&
            (info.file.fields & GP_FILE_INFO_SIZE))
            d.size = info.file.size;
        CameraFileHandler handler{&Core::downloadSize, &Core::downloadRead, &Core::downloadWrite};
        CameraFile* out = nullptr;
        gp_file_new_from_handler(&out, &handler, &d);
        const int rc = retry([&] {
            d.bytes.clear();
            return gp_camera_file_get(cam, file.folder.c_str(), file.name.c_str(),
                                      GP_FILE_TYPE_NORMAL, out, ctx);
        });
        gp_file_unref(out);
        if (rc < 0) return fail(rc, "Unable to download " + file.name);
        if (d.size > 0 && d.bytes.size() != d.size)
            return CamFail(CamErrc::NotAnswering, "Unable to download " + file.name + ": " +
                                                      std::to_string(d.bytes.size()) + " of " +
                                                      std::to_string(d.size) + " bytes arrived");
        std::string error;
        if (!core::WriteFileAtomically(path, d.bytes, &error))
            return CamFail(CamErrc::FileError, "The picture was not saved: " + error);
        progress(100);
        if (!dropFromBody(file)) dropFromCache(file);
        announcedSaved = true;
        announce();  // the next picture comes after this one's 100 percent
        return CamOk();
    }

    // A picture stored on the computer is deleted from the body when it went
    // to the body's own memory unasked: a plain PTP body keeps every capture
    // there (it has no "Internal RAM" target; libgphoto2 frees those itself),
    // and fills up after a few dozen shots. A failed delete costs nothing
    // now; the release that finds the memory full says so. True when the
    // file was deleted.
    bool dropFromBody(const BodyFile& file) {
        if (keepOnBody || has("capturetarget")) return false;
        const int rc = retry([&] {
            return gp_camera_file_delete(cam, file.folder.c_str(), file.name.c_str(), ctx);
        });
        if (rc < 0 && transportFailure(rc)) lose("the connection was lost (" + words(rc) + ")");
        return rc >= 0;
    }

    // libgphoto2 keeps every file the body announces in the camera's file
    // cache (some 370 bytes each) until the camera is closed, a picture that
    // went to the computer too: a session of runs would keep one entry per
    // shot. A picture done with, stored or passed over, is taken out of the
    // cache (only the cache: a picture on the card stays there). Nothing
    // here looks it up again, and the body's folders are listed only to
    // count what the cache keeps (FilesListedByLibrary).
    void dropFromCache(const BodyFile& file) {
        if (!open || !cam) return;
        gp_filesystem_delete_file_noop(cam->fs, file.folder.c_str(), file.name.c_str(), nullptr);
    }

    // ---- Live view

    CamResult<> grabFrame() {
        CameraFile* frame = nullptr;
        gp_file_new(&frame);
        const int rc = retry([&] { return gp_camera_capture_preview(cam, frame, ctx); });
        if (rc < 0) {
            gp_file_unref(frame);
            return fail(rc, "Unable to get a live-view picture");
        }
        const char* data = nullptr;
        unsigned long size = 0;
        gp_file_get_data_and_size(frame, &data, &size);
        const LiveViewFrame written = WriteLiveViewFrame(liveFolder, liveFrames, data, size);
        gp_file_unref(frame);
        if (!written.written)
            return CamFail(CamErrc::FileError, "The live-view picture " + written.path.string() +
                                                   " could not be written");
        notify({NoticeKind::View, 0, 0, 0, 0, written.path.string()});
        return CamOk();
    }

    bool canPreview() {
        CameraAbilities a;
        if (gp_camera_get_abilities(cam, &a) < 0 || !(a.operations & GP_OPERATION_CAPTURE_PREVIEW))
            return false;
        if (eos()) return has("viewfinder");
        if (!previewWorks) {
            // A plain body may claim previews it cannot make: one try tells.
            CameraFile* frame = nullptr;
            gp_file_new(&frame);
            previewWorks = retry([&] { return gp_camera_capture_preview(cam, frame, ctx); }) >= 0;
            gp_file_unref(frame);
        }
        return *previewWorks;
    }

    // ---- Parameter files

    void collect(CameraWidget* w, gp::GphotoParameters& p) {
        // Walks the tree depth first and keeps the settings that can be written back: windows and
        // sections are entered, while buttons, nameless and read-only widgets and the names in
        // notParameters() are left out.
        CameraWidgetType type;
        gp_widget_get_type(w, &type);
        const char* name = nullptr;
        gp_widget_get_name(w, &name);
        const std::string n = name ? name : "";
        if (type == GP_WIDGET_WINDOW || type == GP_WIDGET_SECTION) {
            if (n == "actions" || n == "status") return;
            for (int i = 0; i < gp_widget_count_children(w); ++i) {
                CameraWidget* child = nullptr;
                if (gp_widget_get_child(w, i, &child) >= 0) collect(child, p);
            }
            return;
        }
        if (type == GP_WIDGET_BUTTON || n.empty() || notParameters().count(n)) return;
        const Value v = valueOf(w);
        if (v.readOnly) return;
        for (const auto& [seen, value] : p.settings)
            if (seen == n) return;  // the first of two widgets of one name
        p.settings.emplace_back(n, v.text);
    }
};

// ---- Settings as ReadSettings took them

struct GphotoCamera::Snapshot {
    // Each entry is a value or its own error, so a setting the body lacks does not hide the
    // others. The object is made on the worker and is not changed once handed over.
    std::map<std::int32_t, CamResult<std::int32_t>> index;
    std::map<std::int32_t, CamResult<std::int32_t>> style;  // by item
    std::map<std::int32_t, CamResult<std::int32_t>> shift;  // by axis
};

// ---- The component

GphotoCamera::GphotoCamera(GphotoOptions options, QObject* parent)
    : Camera(parent), options_(std::move(options)), core_(std::make_shared<Core>(options_)) {
    ignoreBrokenPipes();
    keepDescriptorZeroHarmless();
    // Set before the worker starts, so no lock is needed yet. It runs on the thread that calls
    // notify(), and the raise calls queue the notification for this object's thread. The captured
    // `this` is why the destructor clears the sink first.
    core_->sink = [this](const Core::Notice& n) {
        switch (n.kind) {
            case Core::NoticeKind::Remote:
                raiseRemoteEvent(n.a, n.b, n.c, n.d);
                break;
            case Core::NoticeKind::ProgressA:
                raiseProgressA(n.a);
                break;
            case Core::NoticeKind::ProgressB:
                raiseProgressB(n.a);
                break;
            case Core::NoticeKind::View:
                raiseViewImage(n.path);
                break;
            case Core::NoticeKind::Value:
                raiseValueNotice(n.a, n.b);
                break;
            case Core::NoticeKind::Flag:
                raiseFlagNotice(n.a != 0);
                break;
            case Core::NoticeKind::Lost:
                raiseCameraLost(n.path, n.a != 0);
                break;
            case Core::NoticeKind::LiveStopped:
                raiseLiveViewStopped(n.path);
                break;
        }
    };
    std::shared_ptr<Core> core = core_;
    worker_ = std::make_unique<DeviceWorker>([core] { core->idle(); },
                                             milliseconds(std::max(10, options_.pollMs)));
}

GphotoCamera::~GphotoCamera() {
    {
        // Notices stop before anything else, since closing the body could otherwise call into an
        // object that is being destroyed.
        std::lock_guard lock(core_->sinkMutex);
        core_->sink = nullptr;
    }
    std::shared_ptr<Core> core = core_;
    // The camera object belongs to the worker's thread, so it is closed there, with a bound on the
    // wait.
    worker_->Run([core] { core->closeBody(); }, within(options_.callSeconds));
    worker_.reset();  // a worker still inside libgphoto2 keeps the core alive
}

template <class T, class F>
CamResult<T> GphotoCamera::call(const char* operation, double bound, F&& work, double ceiling) {
    const auto started = Clock::now();
    // Shared with the task, since a task that outlasts its bound still writes its result after
    // this function has returned. For the same reason the operations capture their arguments by
    // value.
    auto result = std::make_shared<std::optional<CamResult<T>>>();
    std::shared_ptr<Core> core = core_;
    struct Waiting {
        Core& c;
        // Counts this operation from before it is queued until call() returns, which makes the
        // worker's idle polling stop early for it.
        explicit Waiting(Core& core) : c(core) { ++c.callsWaiting; }
        ~Waiting() { --c.callsWaiting; }
    } waiting(*core);
    DeviceWorker::Task task = [core, result, work = std::forward<F>(work)]() mutable {
        result->emplace(work(*core));
        core->afterCall();
    };
    DeviceWorker::Task late = [core] {
        // The late call is back: the body is given up and closed. The
        // windows heard of it when its bound ran out.
        core->lose("it did not answer in time");
        // Both marks undo what lose() has just set, because the Expired branch below returns the
        // error and raises the notice itself. Clearing `cancel` lets the next session run. An
        // InitCamera that succeeded too late has its body closed again here.
        core->lostTold = true;
        core->lostNoticeDue = false;
        core->cancel = false;
    };
    // With a ceiling, `bound` limits the silence since the last sign of life and `ceiling` the
    // whole time; InitCamera is the operation that passes one. Otherwise `bound` covers the whole
    // operation.
    const DeviceWorker::Outcome outcome =
        ceiling > 0
            ? worker_->RunWhileProgressing(
                  std::move(task), within(bound), within(ceiling),
                  [core] { return Clock::time_point(Clock::duration(core->lastSign.load())); },
                  std::move(late))
            : worker_->Run(std::move(task), within(bound), std::move(late));
    switch (outcome) {
        case DeviceWorker::Outcome::Done:
            return std::move(**result);
        // Neither this case nor the next disconnects the body or raises a notice, so the caller
        // may try again.
        case DeviceWorker::Outcome::Queued:
            return CamFail(CamErrc::Busy, std::string(operation) +
                                              ": the camera is still busy with an earlier request");
        case DeviceWorker::Outcome::Wedged:
            return CamFail(
                CamErrc::NotAnswering,
                std::string(operation) + ": the camera has not answered an earlier request yet");
        case DeviceWorker::Outcome::Expired:
            break;
    }
    // The flag makes the cancel callback and retry() give up, and cutting the sockets frees a
    // PTP/IP call that is waiting for an answer. `address` is set in Core's constructor and not
    // changed later, so it can be read from this thread.
    core->cancel = true;
    if (core->address) cutConnection(*core->address);
    std::string text = "The camera did not answer " + std::string(operation) + " within " +
                       seconds(bound) + " s; it has been disconnected";
    // Which limit ran out decides the words. With a bound of 20 s and a ceiling of 120 s, 120 s
    // gone means that connecting was not finished; less means 20 s of silence.
    if (ceiling > 0 && Clock::now() - started >= within(ceiling))
        text = "The camera did not finish " + std::string(operation) + " within " +
               seconds(ceiling) + " s; it has been disconnected";
    else if (ceiling > 0)
        text = "The camera stopped answering " + std::string(operation) + " for " + seconds(bound) +
               " s; it has been disconnected";
    // Raised from here because the worker may still be stuck in the call; the late task then drops
    // its own notice.
    raiseCameraLost(text, true);
    return CamFail(CamErrc::NotAnswering, text);
}

// ---- Session

CamResult<> GphotoCamera::InitCamera() {
    return call<std::monostate>(
        "InitCamera", options_.openSeconds, [](Core& c) { return c.openBody(); },
        options_.openCeilingSeconds);
}

CamResult<std::int32_t> GphotoCamera::PowerShotCount() {
    // No body is an answer of 0 and not an error, and as one body at most is open, the two counts
    // add up to 0 or 1.
    return call<std::int32_t>(
        "PowerShotCount", options_.callSeconds,
        [](Core& c) -> CamResult<std::int32_t> { return c.open && !c.eos() ? 1 : 0; });
}

CamResult<std::int32_t> GphotoCamera::EosCount() {
    return call<std::int32_t>(
        "EosCount", options_.callSeconds,
        [](Core& c) -> CamResult<std::int32_t> { return c.open && c.eos() ? 1 : 0; });
}

CamResult<> GphotoCamera::SelectCamera(Family family, std::int32_t index) {
    return call<std::monostate>(
        "SelectCamera", options_.callSeconds, [family, index](Core& c) -> CamResult<> {
            if (auto e = c.usable(false)) return *e;
            if (family != c.family || index != 0)
                return CamFail(CamErrc::NoSession,
                               std::string("No ") + (family == Family::Eos ? "EOS" : "PowerShot") +
                                   " camera number " + std::to_string(index + 1) + " is attached");
            c.selected = true;
            return CamOk();
        });
}

CamResult<> GphotoCamera::EndSession1() {
    return call<std::monostate>("EndSession1", options_.callSeconds, [](Core& c) -> CamResult<> {
        if (c.open && c.liveOn && c.eos()) (void)c.write("viewfinder", "0", "viewfinder");
        c.liveOn = false;
        c.forgetPictures();
        return CamOk();
    });
}

CamResult<> GphotoCamera::EndSession2() {
    return call<std::monostate>("EndSession2", options_.callSeconds, [](Core& c) -> CamResult<> {
        // The connection stays open; operations that need a selected body answer NoSession until
        // SelectCamera is called again.
        c.selected = false;
        return CamOk();
    });
}

CamResult<> GphotoCamera::EndSession3() {
    // The values belong to the body that is leaving; the next session must read its own.
    snapshot_.reset();
    return call<std::monostate>("EndSession3", options_.callSeconds, [](Core& c) -> CamResult<> {
        // An older PowerShot stays in shooting mode unless told to leave it.
        if (c.open && !c.eos() && c.has("capture")) (void)c.write("capture", "0", "capture mode");
        c.closeBody();
        c.lost.clear();
        return CamOk();
    });
}

// ---- Identity and storage

CamResult<> GphotoCamera::SetOwnerName(const std::string& name) {
    return call<std::monostate>("SetOwnerName", options_.callSeconds,
                                [name](Core& c) -> CamResult<> {
                                    if (auto e = c.usable()) return *e;
                                    return c.write("ownername", name, "owner name");
                                });
}

namespace {
template <class Core>
CamResult<std::string> firstText(Core& c, std::initializer_list<const char*> names,
                                 const char* what) {
    if (auto e = c.usable()) return *e;
    // The names are tried in order, and only a widget the body lacks leads on to the next; any
    // other failure ends the search. The list must not be empty, or `last` would have no error to
    // return.
    std::optional<CamError> last;
    for (const char* name : names) {
        const auto v = c.read(name, what);
        if (v) return v.value().text;
        last = v.error();
        if (!v.unsupported()) break;
    }
    return *last;
}
}  // namespace

CamResult<std::string> GphotoCamera::GetModelName() {
    return call<std::string>("GetModelName", options_.callSeconds, [](Core& c) {
        return firstText(c, {"cameramodel", "model"}, "model name");
    });
}

CamResult<std::string> GphotoCamera::GetOwnerName() {
    return call<std::string>("GetOwnerName", options_.callSeconds,
                             [](Core& c) { return firstText(c, {"ownername"}, "owner name"); });
}

CamResult<std::string> GphotoCamera::GetSerialNumber() {
    return call<std::string>("GetSerialNumber", options_.callSeconds, [](Core& c) {
        return firstText(c, {"serialnumber", "eosserialnumber"}, "serial number");
    });
}

CamResult<> GphotoCamera::SetStorage(std::int32_t destination, std::int32_t medium, bool /*keep*/,
                                     const std::string& folder) {
    if ((destination != 0 && destination != 1) || (medium != 1 && medium != 2))
        return CamFail(CamErrc::BadArgument, "Storage " + std::to_string(destination) + ", " +
                                                 std::to_string(medium) + " is not known");
    if (!folder.empty())
        return CamFail(CamErrc::Unsupported, "A folder on the card cannot be chosen");
    // Destination 0 with medium 1 gives "Internal RAM"; the three other accepted pairs give
    // "Memory card", so asking for the computer with medium 2 still keeps pictures on the card.
    const bool card = destination == 1 || medium == 2;
    // libgphoto2 keeps the choice for the session (in its own settings file).
    return call<std::monostate>("SetStorage", options_.callSeconds, [card](Core& c) -> CamResult<> {
        if (auto e = c.usable()) return *e;
        const CamResult<> r = c.write("capturetarget", card ? "Memory card" : "Internal RAM",
                                      "choice of where pictures are kept");
        // The rule for deleting follows the storage in force: it changes when the body took the
        // choice, or has no choice and the computer was wanted. After another failure it stays as
        // it was.
        if (r || (r.unsupported() && !card)) c.keepOnBody = card;
        // A body without the choice sends every
        // picture to the computer's download anyway.
        if (r.unsupported() && !card) return CamOk();
        return r;
    });
}

CamResult<std::int32_t> GphotoCamera::GetShotsLeft() {
    return call<std::int32_t>("GetShotsLeft", options_.callSeconds,
                              [](Core& c) -> CamResult<std::int32_t> {
                                  if (auto e = c.usable()) return *e;
                                  // The card's own count first: an EOS body's available shots count
                                  // the computer's room while pictures go there.
                                  if (const auto shots = c.cardShots()) return *shots;
                                  const auto v = c.read("availableshots", "count of shots left");
                                  if (!v) return v.error();
                                  return std::atoi(v.value().text.c_str());
                              });
}

CamResult<PictureSize> GphotoCamera::GetPictureSize() {
    return call<PictureSize>(
        "GetPictureSize", options_.callSeconds, [](Core& c) -> CamResult<PictureSize> {
            if (auto e = c.usable()) return *e;
            // Bodies that name the size give it as "6000x4000"; the others do not say.
            if (!c.has("imagesize"))
                return CamFail(CamErrc::Unsupported, "The camera does not tell its picture size");
            const auto v = c.read("imagesize", "picture size");
            if (!v) return v.error();
            int width = 0, height = 0;
            char x = 0;
            if (std::sscanf(v.value().text.c_str(), "%d%c%d", &width, &x, &height) != 3 ||
                (x != 'x' && x != 'X') || width <= 0 || height <= 0)
                return CamFail(CamErrc::Unsupported,
                               "The camera's picture size \"" + v.value().text + "\" is no size");
            return PictureSize{width, height};
        });
}

CamResult<std::int32_t> GphotoCamera::FilesListedByLibrary() {
    return call<std::int32_t>(
        "FilesListedByLibrary", options_.callSeconds, [](Core& c) -> CamResult<std::int32_t> {
            if (auto e = c.usable(false)) return *e;
            std::int32_t files = 0;
            for (const std::string& folder : c.pictureFolders)
                files += std::max(0, gp_filesystem_count(c.cam->fs, folder.c_str(), nullptr));
            return files;
        });
}

// ---- Shooting and transfer

CamResult<> GphotoCamera::ReleaseShutter() {
    // Longer than the deadline inside release() by callSeconds: with 10 s, 5 s and a 30 s exposure
    // the bound is 45 s against 40 s there. This leaves release() time to return its own error,
    // which does not disconnect the body.
    const double bound =
        options_.captureSeconds + options_.callSeconds + core_->exposureSeconds.load();
    return call<std::monostate>("ReleaseShutter", bound, [](Core& c) { return c.release(); });
}

CamResult<> GphotoCamera::SaveImage(const std::string& path, std::int32_t what) {
    if (what != 1)
        return CamFail(CamErrc::BadArgument,
                       "Picture kind " + std::to_string(what) + " is not known");
    return call<std::monostate>("SaveImage", options_.transferSeconds,
                                [path](Core& c) { return c.save(path); });
}

// ---- Settings

CamResult<> GphotoCamera::ReadSettings() {
    auto taken = call<std::shared_ptr<const Snapshot>>(
        "ReadSettings", options_.callSeconds,
        [](Core& c) -> CamResult<std::shared_ptr<const Snapshot>> {
            if (auto e = c.usable()) return *e;
            auto s = std::make_shared<Snapshot>();
            for (const SettingList& list : SettingLists()) {
                const std::string widget = c.widgetOf(list.id);
                const auto v = c.read(widget, nullptr);
                if (!v) {
                    if (!v.unsupported()) return v.error();
                    s->index.emplace(list.id, v.error());
                    continue;
                }
                std::optional<std::int32_t> index = gp::IndexForLabel(list.id, v.value().text);
                // Aperture, time and ISO the program's lists lack show as "-".
                if (!index && !ProgramList(list.id).empty()) index = 0;
                if (index)
                    s->index.emplace(list.id, *index);
                else
                    s->index.emplace(list.id,
                                     CamFail(CamErrc::Unsupported,
                                             "The camera's " + widget + " \"" + v.value().text +
                                                 "\" has no number in the program"));
            }
            const auto style = c.read("picturestyle", "picture styles");
            if (style) {
                const auto n = gp::StyleForLabel(style.value().text);
                s->style.emplace(
                    kStyle, n ? CamResult<std::int32_t>(*n)
                              : CamResult<std::int32_t>(CamFail(
                                    CamErrc::Unsupported, "The camera's picture style \"" +
                                                              style.value().text +
                                                              "\" has no number in the program")));
                s->style.emplace(kStyleCount,
                                 static_cast<std::int32_t>(style.value().choices.size()));
            } else {
                s->style.emplace(kStyle, style.error());
                s->style.emplace(kStyleCount, style.error());
            }
            for (const auto& [axis, widget] : {std::pair{kAmberBlue, "whitebalanceadjusta"},
                                               std::pair{kGreenMagenta, "whitebalanceadjustb"}}) {
                const auto v = c.read(widget, "white-balance shift");
                if (!v) {
                    s->shift.emplace(axis, v.error());
                } else if (const auto n = gp::ShiftForLabel(v.value().text)) {
                    s->shift.emplace(axis, *n);
                } else {
                    s->shift.emplace(axis, CamFail(CamErrc::Unsupported,
                                                   "The camera's white-balance shift \"" +
                                                       v.value().text + "\" is not a number"));
                }
            }
            return std::shared_ptr<const Snapshot>(std::move(s));
        });
    if (!taken) return taken.error();
    snapshot_ = taken.value();
    return CamOk();
}

CamResult<> GphotoCamera::ensureSnapshot() {
    // The first request for a value reads them all; later ones answer from that snapshot. Setting
    // a value does not refresh it, so ReadSettings has to be called to see the change.
    if (snapshot_) return CamOk();
    return ReadSettings();
}

CamResult<std::int32_t> GphotoCamera::GetSettingIndex(std::int32_t id) {
    if (!FindSetting(id))
        return CamFail(CamErrc::BadArgument, "Setting " + std::to_string(id) + " is not known");
    if (auto r = ensureSnapshot(); !r) return r.error();
    return snapshot_->index.at(id);
}

CamResult<std::int32_t> GphotoCamera::GetStyleValue(std::int32_t item) {
    if (item < kStyleCount || item > kColourTone)
        return CamFail(CamErrc::BadArgument,
                       "Picture style item " + std::to_string(item) + " is not known");
    if (auto r = ensureSnapshot(); !r) return r.error();
    const auto it = snapshot_->style.find(item);
    if (it != snapshot_->style.end()) return it->second;
    return CamFail(CamErrc::Unsupported,
                   "libgphoto2 offers no picture-style contrast, sharpness, saturation, "
                   "colour tone or filter effect");
}

CamResult<std::int32_t> GphotoCamera::GetWbShift(std::int32_t axis) {
    if (axis != kAmberBlue && axis != kGreenMagenta)
        return CamFail(CamErrc::BadArgument,
                       "White-balance axis " + std::to_string(axis) + " is not known");
    if (auto r = ensureSnapshot(); !r) return r.error();
    return snapshot_->shift.at(axis);
}

CamResult<> GphotoCamera::SetSettingIndex(std::int32_t id, std::int32_t index) {
    const SettingList* list = FindSetting(id);
    if (!list)
        return CamFail(CamErrc::BadArgument, "Setting " + std::to_string(id) + " is not known");
    if (index < 0 || index >= list->count)
        return CamFail(CamErrc::BadArgument,
                       "Setting " + std::to_string(id) + " has no entry " + std::to_string(index));
    return call<std::monostate>("SetSettingIndex", options_.callSeconds,
                                [id, index](Core& c) -> CamResult<> {
                                    if (auto e = c.usable()) return *e;
                                    return c.writeIndex(id, index);
                                });
}

CamResult<> GphotoCamera::SetExposure(std::int32_t mode, std::int32_t apertureIndex,
                                      std::int32_t timeIndex) {
    if (mode != 2)
        return CamFail(CamErrc::BadArgument,
                       "Exposure mode " + std::to_string(mode) + " is not known");
    return call<std::monostate>(
        "SetExposure", options_.callSeconds, [apertureIndex, timeIndex](Core& c) -> CamResult<> {
            if (auto e = c.usable()) return *e;
            if (auto r = c.writeIndex(kAperture, apertureIndex); !r) return r;
            if (auto r = c.writeIndex(kShutterTime, timeIndex); !r) return r;
            c.exposureSeconds =
                gp::ExposureSeconds(ProgramList(kShutterTime)[timeIndex]).value_or(0);
            return CamOk();
        });
}

CamResult<> GphotoCamera::SetQuality(std::int32_t imageType, std::int32_t compression,
                                     std::int32_t jpegSize, std::int32_t rawSize) {
    if (rawSize < 0 || rawSize > 3)
        return CamFail(CamErrc::BadArgument,
                       "RAW size " + std::to_string(rawSize) + " is not known");
    return call<std::monostate>(
        "SetQuality", options_.callSeconds,
        [imageType, compression, jpegSize](Core& c) -> CamResult<> {
            if (auto e = c.usable()) return *e;
            const auto v = c.read("imageformat", "image quality setting");
            if (!v) return v.error();
            const auto choice =
                gp::ChoiceForQuality(imageType, compression, jpegSize, v.value().choices);
            if (!choice)
                return CamFail(CamErrc::BadArgument, "The camera has no such image quality");
            return c.write("imageformat", v.value().choices[*choice], "image quality");
        });
}

CamResult<> GphotoCamera::SetPictureStyle(bool set, std::int32_t style, std::int32_t& /*contrast*/,
                                          std::int32_t& /*sharpness*/, std::int32_t& /*saturation*/,
                                          bool /*useSaturation*/, std::int32_t& /*colourTone*/,
                                          bool /*useColourTone*/, std::int32_t /*filterEffect*/,
                                          bool /*useFilter*/, std::int32_t /*toningEffect*/,
                                          bool /*useToning*/) {
    if (set && (style < kStyleRange.min || style > kStyleRange.max))
        return CamFail(CamErrc::BadArgument,
                       "Picture style " + std::to_string(style) + " is not known");
    const CamResult<> r = call<std::monostate>(
        "SetPictureStyle", options_.callSeconds, [set, style](Core& c) -> CamResult<> {
            if (auto e = c.usable()) return *e;
            const auto v = c.read("picturestyle", "picture styles");
            if (!v) return v.error();
            if (!set) return CamOk();
            const auto choice = gp::ChoiceForStyle(style, v.value().choices);
            if (!choice)
                return CamFail(CamErrc::BadArgument, "The camera has no picture style \"" +
                                                         ProgramStyles()[style] + "\"");
            return c.write("picturestyle", v.value().choices[*choice], "picture style");
        });
    if (!r) return r;
    // The style itself is the body's now; its four values are out of reach,
    // so the arguments keep what they had rather than pretend.
    return CamFail(CamErrc::Unsupported,
                   std::string(set ? "The picture style was set, but its" : "The picture style's") +
                       " contrast, sharpness, saturation and colour tone cannot be read or set "
                       "through libgphoto2");
}

CamResult<> GphotoCamera::SetWbShift(bool set, std::int32_t amberBlue, std::int32_t greenMagenta) {
    const StyleRange& range = kWbShiftRange;
    if (set && (amberBlue < range.min || amberBlue > range.max || greenMagenta < range.min ||
                greenMagenta > range.max))
        return CamFail(CamErrc::BadArgument, "A white-balance shift runs from -9 to 9");
    return call<std::monostate>(
        "SetWbShift", options_.callSeconds, [set, amberBlue, greenMagenta](Core& c) -> CamResult<> {
            if (auto e = c.usable()) return *e;
            if (!set) {
                const auto v = c.read("whitebalanceadjusta", "white-balance shift");
                return v ? CamOk() : CamResult<>(v.error());
            }
            if (auto r = c.write("whitebalanceadjusta", std::to_string(amberBlue),
                                 "white-balance shift");
                !r)
                return r;
            return c.write("whitebalanceadjustb", std::to_string(greenMagenta),
                           "white-balance shift");
        });
}

CamResult<> GphotoCamera::LoadParameters(const std::string& path) {
    std::string text, error;
    if (!core::ReadWholeFile(path, &text, &error))
        return CamFail(CamErrc::FileError, "Camera parameters not loaded: " + error);
    gp::GphotoParameters p;
    if (!gp::ParseGphotoParameters(text, p, &error))
        return CamFail(CamErrc::BadArgument,
                       "Camera parameters not loaded from " + path + ": " + error);
    return call<std::monostate>(
        "LoadParameters", options_.callSeconds + 1.0 * static_cast<double>(p.settings.size()),
        [p, path, text](Core& c) -> CamResult<> {
            if (auto e = c.usable()) return *e;
            // A file is taken whole or not at all: the values already written
            // go back when the body refuses one.
            std::vector<std::pair<std::string, std::string>> before;
            for (const auto& [name, value] : p.settings) {
                const auto old = c.read(name, nullptr);
                const CamResult<> r = c.write(name, value, name);
                if (!c.open) return r;  // the body went away meanwhile
                if (!r) {
                    for (auto it = before.rbegin(); it != before.rend(); ++it)
                        (void)c.write(it->first, it->second, it->first);
                    return CamFail(CamErrc::BadArgument,
                                   "Camera parameters not loaded from " + path + ": line " +
                                       std::to_string(gp::ParameterLine(text, name)) + " (" + name +
                                       " = " + value + ") was refused: " + r.error().message +
                                       "; the camera keeps its settings");
                }
                if (old) before.emplace_back(name, old.value().text);
            }
            return CamOk();
        });
}

CamResult<> GphotoCamera::SaveParameters(const std::string& path) {
    return call<std::monostate>(
        "SaveParameters", options_.callSeconds, [path](Core& c) -> CamResult<> {
            if (auto e = c.usable()) return *e;
            CameraWidget* root = nullptr;
            const int rc = c.retry([&] { return gp_camera_get_config(c.cam, &root, c.ctx); });
            if (rc < 0) return c.fail(rc, "Unable to read the camera's settings");
            gp::GphotoParameters p;
            const auto model = c.read("cameramodel", nullptr);
            if (model) p.model = model.value().text;
            c.collect(root, p);
            gp_widget_free(root);
            std::string error;
            if (!core::WriteFileAtomically(path, gp::FormatGphotoParameters(p), &error))
                return CamFail(CamErrc::FileError, "Camera parameters not saved: " + error);
            return CamOk();
        });
}

// ---- Lens and focus

CamResult<> GphotoCamera::SetZoom(std::int32_t position) {
    return call<std::monostate>(
        "SetZoom", options_.callSeconds, [position](Core& c) -> CamResult<> {
            if (auto e = c.usable()) return *e;
            const CamResult<> r = c.write("zoom", std::to_string(position), "zoom");
            if (r.unsupported()) return CamFail(CamErrc::Unsupported, "This camera cannot zoom");
            return r;
        });
}

CamResult<> GphotoCamera::ConfirmZoom(bool /*confirm*/) {
    return call<std::monostate>("ConfirmZoom", options_.callSeconds, [](Core& c) -> CamResult<> {
        if (auto e = c.usable()) return *e;
        // libgphoto2 moves the lens when the zoom is set; there is nothing to confirm.
        return c.has("zoom")
                   ? CamOk()
                   : CamResult<>(CamFail(CamErrc::Unsupported, "This camera cannot zoom"));
    });
}

CamResult<> GphotoCamera::SetAfLock(bool locked) {
    return call<std::monostate>(
        "SetAfLock", options_.callSeconds, [locked](Core& c) -> CamResult<> {
            if (auto e = c.usable()) return *e;
            const CamResult<> r = c.write("focuslock", locked ? "1" : "0", "focus lock");
            if (r.unsupported())
                return CamFail(CamErrc::Unsupported, "This camera cannot lock its focus");
            if (r) c.notify({Core::NoticeKind::Flag, locked ? 1 : 0, 0, 0, 0, {}});
            return r;
        });
}

CamResult<> GphotoCamera::DriveFocus(FocusDirection direction, FocusStepSize size) {
    return call<std::monostate>(
        "DriveFocus", options_.callSeconds, [direction, size](Core& c) -> CamResult<> {
            if (auto e = c.usable()) return *e;
            // libgphoto2 offers the action only for a body whose protocol has
            // the lens drive; its choices are "Near 1" to "Far 3".
            const std::string step =
                std::string(direction == FocusDirection::Near ? "Near " : "Far ") +
                std::to_string(static_cast<int>(size));
            const CamResult<> r = c.write("manualfocusdrive", step, "focus drive");
            if (r.unsupported())
                return CamFail(CamErrc::Unsupported, "This camera cannot drive its focus");
            return r;
        });
}

// ---- Live view

CamResult<> GphotoCamera::StartLiveView(std::int32_t /*output*/, bool /*onBody*/,
                                        const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder))
        return CamFail(CamErrc::FileError, "The live-view folder " + folder + " cannot be made");
    return call<std::monostate>(
        "StartLiveView", options_.callSeconds, [folder](Core& c) -> CamResult<> {
            if (auto e = c.usable()) return *e;
            if (!c.canPreview())
                return CamFail(CamErrc::Unsupported, "This camera has no live view");
            c.liveFolder = folder;
            // The first picture now, so a body that cannot make one says so here.
            if (auto r = c.grabFrame(); !r) return r;
            // Turned on after the first frame has worked, so idle() does not start fetching frames
            // where this call has just failed.
            c.liveOn = true;
            c.nextFrame = Clock::now() + milliseconds(std::max(10, c.liveIntervalMs.load()));
            return CamOk();
        });
}

CamResult<> GphotoCamera::StopLiveView() {
    return call<std::monostate>("StopLiveView", options_.callSeconds, [](Core& c) -> CamResult<> {
        const bool was = c.liveOn;
        // Frames stop even when the body refuses to close its viewfinder. Without usable(),
        // stopping also succeeds after the body has gone.
        c.liveOn = false;
        if (!was || !c.open || !c.eos()) return CamOk();
        // The body's mirror comes down and its own screen takes the picture back.
        return c.write("viewfinder", "0", "viewfinder");
    });
}

void GphotoCamera::SetEOSViewfinderRefreshInterval(std::int32_t milliseconds) {
    // Goes straight to the atomic, without the worker, and applies when the next frame is
    // scheduled. A request for 3 ms is raised to 10.
    core_->liveIntervalMs = std::max<std::int32_t>(10, milliseconds);
}

// ---- Capabilities and version

CamResult<bool> GphotoCamera::HasPictureStyle() {
    return call<bool>("HasPictureStyle", options_.callSeconds, [](Core& c) -> CamResult<bool> {
        if (auto e = c.usable()) return *e;
        return c.has("picturestyle");
    });
}

CamResult<bool> GphotoCamera::HasLiveView() {
    return call<bool>("HasLiveView", options_.callSeconds, [](Core& c) -> CamResult<bool> {
        if (auto e = c.usable()) return *e;
        return c.canPreview();
    });
}

CamResult<bool> GphotoCamera::HasAfLock() {
    return call<bool>("HasAfLock", options_.callSeconds, [](Core& c) -> CamResult<bool> {
        if (auto e = c.usable()) return *e;
        return c.has("focuslock");
    });
}

CamResult<bool> GphotoCamera::HasFocusDrive() {
    return call<bool>("HasFocusDrive", options_.callSeconds, [](Core& c) -> CamResult<bool> {
        if (auto e = c.usable()) return *e;
        return c.has("manualfocusdrive");
    });
}

CamResult<CamOffers> GphotoCamera::OfferedSettings() {
    return call<CamOffers>(
        "OfferedSettings", options_.callSeconds, [](Core& c) -> CamResult<CamOffers> {
            if (auto e = c.usable()) return *e;
            CamOffers o;
            o.aperture = c.has(c.widgetOf(kAperture));
            o.shutterTime = c.has(c.widgetOf(kShutterTime));
            o.iso = c.has(c.widgetOf(kIso));
            o.pictureStyle = c.has("picturestyle");
            // libgphoto2 has no widget for a style's values.
            o.styleValues = false;
            o.wbShift = c.has("whitebalanceadjusta") && c.has("whitebalanceadjustb");
            return o;
        });
}

CamResult<float> GphotoCamera::GetComponentVersion() {
    // Asks the library and not the body, so it needs neither a session nor the worker.
    const char** version = gp_library_version(GP_VERSION_SHORT);
    if (!version || !version[0])
        return CamFail(CamErrc::Unsupported, "libgphoto2 gives no version");
    return gp::VersionNumber(version[0]);
}

}  // namespace korva::camera
