#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class QWidget;

namespace korva::core {

inline constexpr const char* kProgramTitle = "KORVA-IMAGING";

enum class MsgButtons { OK, OKCancel, YesNo, YesNoCancel };
enum class MsgIcon { None, Critical, Question, Exclamation, Information };
enum class MsgResult { OK, Cancel, Yes, No };

// One entry of an open-file dialog's list of file types.
struct FileFilter {
    std::string description;  // "JPG - JPEG - JFIF Compliant"
    std::string patterns;     // "*.jpg;*.jpeg"
    friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

// Open-file dialog flags.
inline constexpr std::int32_t kOfnReadOnly = 0x1;  // the read-only box is (or was) checked
inline constexpr std::int32_t kOfnHideReadOnly = 0x4;
inline constexpr std::int32_t kOfnAllowMultiSelect = 0x200;
inline constexpr std::int32_t kOfnFileMustExist = 0x1000;

struct OpenFileRequest {
    std::string title;
    std::string initialDir;
    std::string fileName;  // the name the dialog starts with
    std::vector<FileFilter> filters;
    std::int32_t filterIndex = 1;  // 1-based entry of `filters` shown first
    std::string defaultExt;
    std::int32_t flags = 0;
    QWidget* owner = nullptr;
};

struct OpenFileAnswer {
    std::string fileName;  // with its folder
    std::int32_t filterIndex = 1;
    std::int32_t flags = 0;  // the request's flags, read-only bit as the operator left it
};

// Colour dialog flags.
inline constexpr std::int32_t kCcRgbInit = 0x1;  // start at the given colour
inline constexpr std::int32_t kCcFullOpen = 0x2;
inline constexpr std::int32_t kCcPreventFullOpen = 0x4;
inline constexpr std::int32_t kCcSolidColor = 0x80;
inline constexpr std::int32_t kCcAnyColor = 0x100;

// Colour values are RGB(r, g, b) = r + 256·g + 65536·b.
using CustomColors = std::array<std::int32_t, 16>;

struct ColourRequest {
    std::int32_t color = 0;
    std::int32_t flags = 0;
    QWidget* owner = nullptr;
};

// The boxes the program asks and tells through. The real one shows Qt dialogs;
// tests and operator scripts use ScriptedDialogs.
// What an input box shows of the typing: the text, or dots for a code.
enum class InputEcho { Shown, Hidden };

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    virtual MsgResult MsgBox(const std::string& text, MsgButtons buttons = MsgButtons::OK,
                             MsgIcon icon = MsgIcon::None,
                             const std::string& title = kProgramTitle) = 0;
    // The typed text, or nothing when the operator cancelled.
    virtual std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                                const std::string& defaultText = "",
                                                InputEcho echo = InputEcho::Shown) = 0;
    virtual void Beep() = 0;
    // The chosen file, or nothing when the operator cancelled.
    virtual std::optional<OpenFileAnswer> GetOpenFileName(const OpenFileRequest& request) = 0;
    // The chosen colour, or nothing when the operator cancelled. The dialog
    // offers `custom` as its custom colours, and the operator may change them.
    virtual std::optional<std::int32_t> ChooseColor(const ColourRequest& request,
                                                    CustomColors& custom) = 0;
};

// One box as it was shown, for tests and the script runner's transcript.
struct ShownBox {
    enum Kind { Message, Input, Beep } kind;
    std::string text;
    std::string title;
    MsgButtons buttons = MsgButtons::OK;
    std::string answer;   // the button pressed or the text typed
    bool hidden = false;  // an input box whose typing is not shown
};

// Answers boxes from a queue. A box with no queued answer takes its default:
// the first button (OK or Yes), or the input box's default text. File and
// colour dialogs have queues of their own; one with no queued answer is
// cancelled.
class ScriptedDialogs final : public Dialogs {
  public:
    using Answer = std::variant<MsgResult, std::string>;

    void queue(MsgResult button);
    // Queues the text typed into the next input box.
    void queueInput(const std::string& text);
    // Queues a cancelled input box.
    void queueInputCancel();
    // Message and input answers not yet used.
    size_t pending() const { return answers_.size(); }

    // The file the next open-file dialog chooses, and the entry of its type list
    // (0: the one it starts with).
    void queueFile(const std::string& path, std::int32_t filterIndex = 0) {
        files_.push_back(OpenFileAnswer{path, filterIndex, 0});
    }
    void queueFileCancel() { files_.push_back(std::nullopt); }
    void queueColour(std::int32_t color) { colours_.push_back(color); }
    void queueColourCancel() { colours_.push_back(std::nullopt); }
    // Every file and colour dialog shown, in order.
    const std::vector<OpenFileRequest>& fileDialogs() const { return fileDialogs_; }
    const std::vector<ColourRequest>& colourDialogs() const { return colourDialogs_; }

    const std::vector<ShownBox>& shown() const { return shown_; }
    std::vector<std::string> messages() const;  // texts of message boxes only
    int beeps() const;
    void clear() {
        shown_.clear();
        fileDialogs_.clear();
        colourDialogs_.clear();
    }
    // Called for every box as it is shown (the script runner prints it).
    void setObserver(std::function<void(const ShownBox&)> f) { observer_ = std::move(f); }

    MsgResult MsgBox(const std::string& text, MsgButtons buttons, MsgIcon icon,
                     const std::string& title) override;
    std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText, InputEcho echo) override;
    void Beep() override;
    std::optional<OpenFileAnswer> GetOpenFileName(const OpenFileRequest& request) override;
    std::optional<std::int32_t> ChooseColor(const ColourRequest& request,
                                            CustomColors& custom) override;

  private:
    void record(ShownBox box);
    std::deque<Answer> answers_;
    std::deque<std::optional<OpenFileAnswer>> files_;
    std::deque<std::optional<std::int32_t>> colours_;
    std::vector<OpenFileRequest> fileDialogs_;
    std::vector<ColourRequest> colourDialogs_;
    std::vector<ShownBox> shown_;
    std::function<void(const ShownBox&)> observer_;
};

std::string ButtonName(MsgResult r);

}  // namespace korva::core
