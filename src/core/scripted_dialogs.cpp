/*
 * Plays the operator for boxes and dialogs from answers queued beforehand. Message and input boxes
 * draw on one shared queue in order, and take its front answer only when it fits the box;
 * otherwise the box gets its default and the answer waits. File and colour dialogs have separate
 * queues. Message boxes, input boxes and beeps are logged through record, file and colour requests
 * in lists of their own.
 */
#include "core/dialogs.h"

namespace korva::core {

std::string ButtonName(MsgResult r) {
    switch (r) {
        case MsgResult::OK:
            return "OK";
        case MsgResult::Cancel:
            return "Cancel";
        case MsgResult::Yes:
            return "Yes";
        case MsgResult::No:
            return "No";
    }
    return "?";
}

namespace {
bool offers(MsgButtons b, MsgResult r) {
    switch (b) {
        case MsgButtons::OK:
            return r == MsgResult::OK;
        case MsgButtons::OKCancel:
            return r == MsgResult::OK || r == MsgResult::Cancel;
        case MsgButtons::YesNo:
            return r == MsgResult::Yes || r == MsgResult::No;
        case MsgButtons::YesNoCancel:
            return r != MsgResult::OK;
    }
    return false;
}
// A question's default is the answer that changes nothing ("Overwrite the
// Files?" → No), as on screen; a script that means Yes says so.
MsgResult defaultButton(MsgButtons b) {
    switch (b) {
        case MsgButtons::YesNo:
            return MsgResult::No;
        case MsgButtons::YesNoCancel:
            return MsgResult::Cancel;
        case MsgButtons::OK:
        case MsgButtons::OKCancel:
            break;
    }
    return MsgResult::OK;
}
}  // namespace

// Out of line: inlined into callers, GCC 12 at -O2 takes the variant's string
// for uninitialised when a button is queued.
void ScriptedDialogs::queue(MsgResult button) {
    answers_.push_back(button);
}
void ScriptedDialogs::queueInput(const std::string& text) {
    answers_.push_back(text);
}
void ScriptedDialogs::queueInputCancel() {
    // The same value as a queued Cancel button, so a message box offering Cancel that comes first
    // uses it up.
    answers_.push_back(MsgResult::Cancel);
}

void ScriptedDialogs::record(ShownBox box) {
    shown_.push_back(box);
    // The observer gets a reference into shown_, which lasts only until shown_ next grows or is
    // cleared.
    if (observer_) observer_(shown_.back());
}

MsgResult ScriptedDialogs::MsgBox(const std::string& text, MsgButtons buttons, MsgIcon,
                                  const std::string& title) {
    MsgResult result = defaultButton(buttons);
    if (!answers_.empty()) {
        // An answer this box cannot give stays at the front and holds back those behind it: with
        // Yes queued, an OK box returns OK and the next Yes/No box gets the Yes.
        if (const auto* b = std::get_if<MsgResult>(&answers_.front()); b && offers(buttons, *b)) {
            result = *b;
            answers_.pop_front();
        }
    }
    record({ShownBox::Message, text, title, buttons, ButtonName(result)});
    return result;
}

std::optional<std::string> ScriptedDialogs::InputBox(const std::string& prompt,
                                                     const std::string& title,
                                                     const std::string& defaultText,
                                                     InputEcho echo) {
    std::optional<std::string> result = defaultText;
    if (!answers_.empty()) {
        if (const auto* s = std::get_if<std::string>(&answers_.front())) {
            result = *s;
            answers_.pop_front();
        } else if (std::get<MsgResult>(answers_.front()) == MsgResult::Cancel) {
            // Cancelled is no value at all, unlike an empty typed text. A queued OK, Yes or No is
            // left in place and the default text stands.
            result.reset();
            answers_.pop_front();
        }
    }
    // The answer is logged as typed even for a hidden box; the flag tells readers of the log which
    // kind it was.
    record({ShownBox::Input, prompt, title, MsgButtons::OKCancel, result ? *result : "Cancel",
            echo == InputEcho::Hidden});
    return result;
}

void ScriptedDialogs::Beep() {
    record({ShownBox::Beep, "", "", MsgButtons::OK, ""});
}

std::optional<OpenFileAnswer> ScriptedDialogs::GetOpenFileName(const OpenFileRequest& request) {
    // Logged before the queue is looked at, so cancelled dialogs are listed too.
    fileDialogs_.push_back(request);
    if (files_.empty()) return std::nullopt;
    std::optional<OpenFileAnswer> answer = files_.front();
    files_.pop_front();
    if (answer) {
        if (answer->filterIndex == 0) answer->filterIndex = request.filterIndex;
        // The read-only bit therefore comes back as the request had it.
        answer->flags = request.flags;
    }
    return answer;
}

// The custom colours have no parameter name because a scripted choice leaves them unchanged.
std::optional<std::int32_t> ScriptedDialogs::ChooseColor(const ColourRequest& request,
                                                         CustomColors&) {
    colourDialogs_.push_back(request);
    if (colours_.empty()) return std::nullopt;
    const std::optional<std::int32_t> answer = colours_.front();
    colours_.pop_front();
    return answer;
}

std::vector<std::string> ScriptedDialogs::messages() const {
    std::vector<std::string> out;
    for (const auto& b : shown_)
        if (b.kind == ShownBox::Message) out.push_back(b.text);
    return out;
}

int ScriptedDialogs::beeps() const {
    int n = 0;
    for (const auto& b : shown_) n += b.kind == ShownBox::Beep;
    return n;
}

}  // namespace korva::core
