#include "app/script_runner.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPixmap>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <ostream>
#include <stdexcept>

#include "app/app.h"
#include "app/script_values.h"
#include "camera/product_presets.h"
#include "camera/run_record.h"
#include "core/atomic_file.h"
#include "core/dialogs.h"
#include "imaging/profile_check.h"
#include "ui/main/form2.h"
#include "ui/rotation/rotation.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/file_lists.h"
#include "ui/widgets/twips.h"
#include "ui/widgets/zoom.h"

namespace korva::app::script {

namespace {

// A step that cannot be carried out; the runner stops there.
class StepFailed : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A box's text on one line of the transcript, quoted.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            continue;
        } else {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
    }
    return out + "\"";
}

core::MsgResult toMsgResult(Reply r) {
    switch (r) {
        case Reply::Yes:
            return core::MsgResult::Yes;
        case Reply::No:
            return core::MsgResult::No;
        case Reply::OK:
            return core::MsgResult::OK;
        case Reply::Cancel:
            return core::MsgResult::Cancel;
    }
    return core::MsgResult::OK;
}

std::string joined(const std::vector<std::string>& names) {
    std::string s;
    for (const auto& n : names) s += (s.empty() ? "" : ", ") + n;
    return s;
}

}  // namespace

bool RunEventLoop(double seconds, const std::function<bool()>& done) {
    if (done()) return true;
    QElapsedTimer elapsed;
    elapsed.start();
    const auto limit = static_cast<qint64>(std::ceil(seconds * 1000));
    QEventLoop loop;
    QTimer poll;
    bool held = false;
    poll.setInterval(std::chrono::milliseconds(20));
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) {
            held = true;
            loop.quit();
        } else if (elapsed.elapsed() >= limit) {
            loop.quit();
        }
    });
    poll.start();
    // Events already waiting run even when the time is up at once ("sleep 0").
    QCoreApplication::processEvents();
    if (done()) return true;
    if (elapsed.elapsed() < limit) loop.exec();
    return held;
}

Runner::Runner(App& app, core::ScriptedDialogs& dialogs, std::ostream& out,
               const std::string& baseFolder)
    : app_(app), dialogs_(dialogs), out_(out) {
    std::error_code ec;
    baseFolder_ =
        baseFolder.empty() ? std::filesystem::current_path(ec) : std::filesystem::path(baseFolder);
    pending_ = dialogs_.pending();
    dialogs_.setObserver([this](const core::ShownBox& box) {
        // A box that left the queue as it was took its default.
        const bool queued = dialogs_.pending() < pending_;
        pending_ = dialogs_.pending();
        const std::string how = queued ? "" : " (default)";
        if (box.kind == core::ShownBox::Message) {
            say("    message box " + quoted(box.text) + " -> " + box.answer + how);
        } else if (box.kind == core::ShownBox::Input) {
            // A code typed into a box that hides it is not printed either.
            const std::string typed = box.hidden ? "(hidden)" : quoted(box.answer);
            say("    input box " + quoted(box.text) + " -> " +
                (box.answer == "Cancel" && queued ? "Cancel" : typed) + how);
        } else if (box.kind == core::ShownBox::Beep) {
            say("    beep");
        } else {
            say("    box " + quoted(box.text) + " -> " + quoted(box.answer));
        }
    });
}

Runner::~Runner() {
    dialogs_.setObserver(nullptr);
}

void Runner::say(const std::string& line) {
    out_ << line << '\n' << std::flush;
}

Outcome Runner::Run(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        try {
            run(step);
        } catch (const StepFailed& e) {
            return {false, step.line, e.what()};
        } catch (const std::exception& e) {
            // A handler that ends in an unexpected failure ends the script, not the program.
            return {false, step.line, StepText(step) + " failed: " + e.what()};
        }
    }
    if (dialogs_.pending() > 0)
        say("note: " + std::to_string(dialogs_.pending()) +
            " queued answer(s) were not taken by any box");
    return {};
}

void Runner::run(const Step& step) {
    const std::string prefix = "[" + std::to_string(step.line) + "] ";
    if (step.action == Action::Print) {
        const std::string value = valueOf(step.field);
        const bool oneLine = value.find('\n') == std::string::npos;
        say(prefix + step.field.Text() + " = " + (oneLine ? QuoteWord(value) : quoted(value)));
        return;
    }
    // The text an input step queues is not known to be harmless when it is
    // queued (the box that takes it may be a password box): the step shows
    // no text, and the box's own line shows it unless the box hides it.
    say(prefix + (step.action == Action::Input ? "input (hidden)" : StepText(step)));
    switch (step.action) {
        case Action::Set:
            set(step);
            break;
        case Action::Click:
            click(step);
            break;
        case Action::Press:
        case Action::Release:
            pressOrRelease(step);
            break;
        case Action::Select:
            select(step);
            break;
        case Action::Answer:
            dialogs_.queue(toMsgResult(step.reply));
            pending_ = dialogs_.pending();
            break;
        case Action::Input:
            dialogs_.queueInput(step.value);
            pending_ = dialogs_.pending();
            break;
        case Action::Wait:
            wait(step);
            break;
        case Action::Expect: {
            const std::string now = valueOf(step.field);
            if (now != step.value)
                throw StepFailed(step.field.Text() + " holds " + quoted(now) + ", expected " +
                                 quoted(step.value));
            break;
        }
        case Action::Screenshot:
            screenshot(step);
            break;
        case Action::Sleep:
            RunEventLoop(step.seconds, [] { return false; });
            break;
        case Action::ShowRun: {
            std::string error;
            const std::optional<camera::rec::RunRecord> record =
                camera::rec::ReadRecord(baseFolder_ / step.window, &error);
            if (!record) throw StepFailed("no run record: " + error);
            say(camera::rec::RecordTable(*record));
            break;
        }
        case Action::Close:
            // As the window's close box: its closing steps run. Closing the
            // main window ends the program once the script has ended.
            window(step.window).close();
            break;
        case Action::Drag:
            drag(step);
            break;
        case Action::Move:
            movePointer(step);
            break;
        case Action::Export: {
            // The frames the spin preview holds, written while the script waits.
            // A plate is found, as the output folder, from where the script was started.
            std::vector<std::pair<std::string, std::string>> words = step.options;
            for (auto& [key, value] : words)
                if (key == "plate" && !value.empty() && std::filesystem::path(value).is_relative())
                    value = (baseFolder_ / value).string();
            const imaging::SpinExportResult r =
                app_.rotation().ExportFrames((baseFolder_ / step.value).string(), words);
            if (r.outcome != imaging::SpinExportResult::Done)
                throw StepFailed("export: " + r.message);
            say("exported " + std::to_string(r.frameNames.size()) + " frames to " +
                r.folder.string());
            break;
        }
        case Action::Preset: {
            const std::optional<camera::Preset> preset =
                camera::PresetFromWords(step.options, nullptr);
            if (!preset) throw StepFailed("preset: its words were refused");
            const std::filesystem::path file = std::filesystem::path(app_.form2().Text7.Text()) /
                                               camera::PresetFileName(step.value);
            std::string error;
            if (!core::WriteFileAtomically(file, camera::FormatPreset(*preset), &error))
                throw StepFailed("preset not written: " + error);
            say("wrote " + file.string());
            break;
        }
        case Action::CheckProfile: {
            const imaging::SpinProfile& profile = *imaging::FindSpinProfile(step.window);
            const std::filesystem::path folder = baseFolder_ / step.value;
            const imaging::ProfileReport report = imaging::CheckProfileFolder(profile, folder);
            say(imaging::ProfileReportText(profile, step.value, report));
            if (!report.Kept())
                throw StepFailed(step.value + " breaks the " + step.window + " profile's " +
                                 report.broken.front().rule + " rule" +
                                 (report.broken.size() > 1 ? " and others" : ""));
            break;
        }
        case Action::Print:
            break;
    }
}

QWidget& Runner::window(const std::string& name) {
    QWidget* w = app_.window(name);
    if (!w)
        throw StepFailed("no window named \"" + name +
                         "\" (windows: " + joined(App::windowNames()) + ")");
    return *w;
}

QWidget& Runner::widget(const FieldRef& ref) {
    QWidget& w = window(ref.window);
    auto* control = w.findChild<QWidget*>(QString::fromStdString(ref.control));
    if (!control) throw StepFailed(ref.window + " has no field \"" + ref.control + "\"");
    return *control;
}

ui::Field& Runner::field(const FieldRef& ref) {
    auto* f = dynamic_cast<ui::Field*>(&widget(ref));
    if (!f) throw StepFailed(ref.Text() + " holds no value");
    return *f;
}

std::string Runner::valueOf(const FieldRef& ref) {
    return field(ref).FieldValue();
}

void Runner::set(const Step& step) {
    QWidget& control = widget(step.field);
    if (!control.isEnabled()) throw StepFailed(step.field.Text() + " is disabled");
    // A slider is taken hold of before it is moved, as under the pointer.
    if (auto* slider = dynamic_cast<ui::SliderField*>(&control); slider && slider->onMoveStart)
        slider->onMoveStart();
    std::string refusal;
    const std::optional<std::string> value = SettableValue(control, step.value, &refusal);
    if (!value) throw StepFailed(step.field.Text() + " " + refusal);
    dynamic_cast<ui::Field&>(control).SetFieldValue(*value);
}

void Runner::click(const Step& step) {
    QWidget& control = widget(step.field);
    if (!control.isEnabled()) throw StepFailed(step.field.Text() + " is disabled");
    if (auto* button = dynamic_cast<ui::ButtonField*>(&control)) {
        // A button without an action would let the script go on as if it had acted.
        if (!button->onClick) throw StepFailed(step.field.Text() + " has no click action");
        button->Click();
    } else if (auto* box = dynamic_cast<QAbstractButton*>(&control)) {
        // A check box or option button changes as under the mouse, reactions included.
        box->click();
    } else {
        throw StepFailed(step.field.Text() + " is not a button, check box or option button");
    }
}

void Runner::pressOrRelease(const Step& step) {
    QWidget& control = widget(step.field);
    auto* button = dynamic_cast<ui::ButtonField*>(&control);
    if (!button) throw StepFailed(step.field.Text() + " is not a command button");
    if (!button->isEnabled()) throw StepFailed(step.field.Text() + " is disabled");
    const int b = static_cast<int>(step.button);
    if (step.action == Action::Press) {
        if (!button->onMouseDown) throw StepFailed(step.field.Text() + " has no press action");
        button->Press(b);
    } else {
        if (!button->onMouseUp) throw StepFailed(step.field.Text() + " has no release action");
        button->Release(b);
    }
}

void Runner::select(const Step& step) {
    QWidget& control = widget(step.field);
    if (!control.isEnabled()) throw StepFailed(step.field.Text() + " is disabled");
    if (auto* files = dynamic_cast<ui::FileListField*>(&control)) {
        if (!files->Select(step.value))
            throw StepFailed(step.field.Text() + " does not list a file " + quoted(step.value));
    } else if (auto* list = dynamic_cast<ui::ListField*>(&control)) {
        const int i = list->findText(QString::fromStdString(step.value));
        if (i < 0) throw StepFailed(step.field.Text() + " has no item " + quoted(step.value));
        list->SetListIndex(i);
    } else {
        throw StepFailed(step.field.Text() + " is not a list");
    }
}

void Runner::wait(const Step& step) {
    // Resolved once, before the wait: a misspelt field fails at once, and
    // nothing inside the event loop can throw.
    ui::Field& f = field(step.field);
    const bool held = RunEventLoop(step.seconds, [&] { return f.FieldValue() == step.value; });
    if (!held)
        throw StepFailed(step.field.Text() + " did not become " + quoted(step.value) + " within " +
                         SecondsText(step.seconds) + " s (it holds " + quoted(f.FieldValue()) +
                         ")");
}

void Runner::drag(const Step& step) {
    QWidget& w = window(step.window);
    // Twips of the window's designed layout, at the zoom it is shown at.
    const double zoom = ui::WindowZoom(&w);
    const auto at = [zoom](int x, int y) {
        return QPointF(static_cast<double>(x) * zoom / ui::kTwipsPerPixel,
                       static_cast<double>(y) * zoom / ui::kTwipsPerPixel);
    };
    const QPointF from = at(step.x1, step.y1), to = at(step.x2, step.y2);
    // The press goes to the control under the pointer, as the window system
    // would send it; that control keeps the mouse until the release, and what
    // it leaves unhandled reaches the window.
    QWidget* target = w.childAt(from.toPoint());
    if (!target) target = &w;
    const auto send = [&](QEvent::Type type, QPointF windowPos, Qt::MouseButton button,
                          Qt::MouseButtons held) {
        const QPointF local = target->mapFrom(&w, windowPos);
        QMouseEvent e(type, local, target->mapToGlobal(local), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    constexpr int kMoves = 8;
    for (int i = 1; i <= kMoves; ++i) {
        const double f = static_cast<double>(i) / kMoves;
        send(QEvent::MouseMove, from + (to - from) * f, Qt::NoButton, Qt::LeftButton);
    }
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    // What the drag started (a window shown, a picture painted) settles.
    QCoreApplication::processEvents();
}

void Runner::movePointer(const Step& step) {
    QWidget& w = window(step.window);
    const double zoom = ui::WindowZoom(&w);
    // The pixel the layout's point lies in, as the window reads it back.
    const QPoint at(ui::PixelOfTwip(step.x, zoom), ui::PixelOfTwip(step.y, zoom));
    if (!w.rect().contains(at))
        throw StepFailed("(" + std::to_string(step.x) + ", " + std::to_string(step.y) +
                         ") lies outside " + step.window);
    // Delivered as the window system delivers it: to the control under the
    // pointer, which passes it on to the window when it lets the mouse through.
    QWidget* target = w.childAt(at);
    if (!target) target = &w;
    QMouseEvent e(QEvent::MouseMove, QPointF(target->mapFrom(&w, at)), QPointF(w.mapToGlobal(at)),
                  Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &e);
}

void Runner::screenshot(const Step& step) {
    QWidget& w = window(step.window);
    const std::filesystem::path file = baseFolder_ / step.value;
    // grab() renders a hidden or offscreen window as well.
    const QPixmap picture = w.grab();
    // Written beside the target and renamed over it: an old picture stays whole
    // when the new one cannot be written.
    QSaveFile out(QString::fromStdString(file.string()));
    if (!out.open(QIODevice::WriteOnly) || !picture.save(&out, "PNG") || !out.commit())
        throw StepFailed("cannot write " + quoted(file.string()) + ": " +
                         out.errorString().toStdString());
}

}  // namespace korva::app::script
