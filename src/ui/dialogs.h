#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace korva {

inline constexpr const char* kProgramTitle = "KORVA-IMAGING";

enum class MsgButtons { OK, OKCancel, YesNo, YesNoCancel };
enum class MsgIcon { None, Critical, Question, Exclamation, Information };
enum class MsgResult { OK, Cancel, Yes, No };

// The boxes the program asks and tells through. The real one shows Qt dialogs;
// tests and operator scripts use ScriptedDialogs.
class Dialogs {
  public:
    virtual ~Dialogs() = default;
    virtual MsgResult MsgBox(const std::string& text, MsgButtons buttons = MsgButtons::OK,
                             MsgIcon icon = MsgIcon::None,
                             const std::string& title = kProgramTitle) = 0;
    // The typed text, or nothing when the operator cancelled.
    virtual std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                                const std::string& defaultText = "") = 0;
    virtual void Beep() = 0;
};

// One box as it was shown, for tests and the script runner's transcript.
struct ShownBox {
    enum Kind { Message, Input, Beep } kind;
    std::string text;
    std::string title;
    MsgButtons buttons = MsgButtons::OK;
    std::string answer;  // the button pressed or the text typed
};

// Answers boxes from a queue. A box with no queued answer takes its default:
// the first button (OK or Yes), or the input box's default text.
class ScriptedDialogs final : public Dialogs {
  public:
    using Answer = std::variant<MsgResult, std::string>;

    void queue(MsgResult button) { answers_.push_back(button); }
    // Queues the text typed into the next input box.
    void queueInput(const std::string& text) { answers_.push_back(text); }
    // Queues a cancelled input box.
    void queueInputCancel() { answers_.push_back(MsgResult::Cancel); }
    size_t pending() const { return answers_.size(); }

    const std::vector<ShownBox>& shown() const { return shown_; }
    std::vector<std::string> messages() const;  // texts of message boxes only
    int beeps() const;
    void clear() { shown_.clear(); }
    // Called for every box as it is shown (the script runner prints it).
    void setObserver(std::function<void(const ShownBox&)> f) { observer_ = std::move(f); }

    MsgResult MsgBox(const std::string& text, MsgButtons buttons, MsgIcon icon,
                     const std::string& title) override;
    std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText) override;
    void Beep() override;

  private:
    void record(ShownBox box);
    std::deque<Answer> answers_;
    std::vector<ShownBox> shown_;
    std::function<void(const ShownBox&)> observer_;
};

std::string ButtonName(MsgResult r);

}  // namespace korva
