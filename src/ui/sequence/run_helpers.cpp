#include "ui/sequence/run_helpers.h"

#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "core/vb.h"
#include "turntable/commands.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/translated.h"

namespace korva::ui {

bool TimedWait(core::Clock& clock, double seconds, TextField* elapsedCell,
               const std::function<bool()>& stopped) {
    if (!(seconds > 0)) seconds = 0;  // negative and not-a-number alike
    seconds = std::min(seconds, kLongestDelaySeconds);
    const double start = clock.monotonic();
    for (;;) {
        const double passed = clock.monotonic() - start;
        if (elapsedCell) elapsedCell->SetText(SecondsText(passed));
        if (passed >= seconds) return true;
        if (stopped && stopped()) return false;
        // Short sleeps keep the cell moving without spinning a core.
        const double left = seconds - passed;
        clock.sleep(left < 0.02 ? left : 0.02);
    }
}

std::string RowCommandRefusal(int row, const std::string& command) {
    const std::string why = turntable::SentCommandRefusal(command);
    if (why.empty()) return {};
    return Filled(QCoreApplication::translate("korva::ui::Form1", "Command %1 not sent: %2"),
                  row + 1, why);
}

std::string SecondsText(double seconds) {
    return core::NumberText(std::round(seconds * 100.0) / 100.0);
}

void AddOne(TextField& field) {
    field.SetText(
        std::to_string(core::WholeWithin(core::Val(field.Text()), -999999999, 999999999) + 1));
}

namespace {

bool digits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole number of at most three digits from 1 to `most`.
bool wholeUpTo(std::string_view text, long most) {
    // The length is checked before the conversion, so std::stol cannot throw on a long run of
    // digits.
    if (!digits(text) || text.size() > 3) return false;
    const long value = std::stol(std::string(text));
    return value >= 1 && value <= most;
}

// What follows a list's own message when the field holds a text the list does not offer.
std::string notListed(const std::string& text) {
    return Filled(QCoreApplication::translate("korva::ui::Form1", " (\"%1\" is not in the list)"),
                  text);
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

}  // namespace

long LargestShotCount(const ListField& shots) {
    long most = 0;
    for (int i = 0; i < shots.ListCount(); ++i)
        most = std::max(most, core::WholeWithin(core::Val(shots.List(i)), 0, 999));
    return most;
}

std::string RunListsRefusal(const ListField& shots, const ListField& angle) {
    const std::string shotsText = shots.Text();
    if (shotsText == "Number of Shots") return "Select Number of Shots";
    const long most = LargestShotCount(shots);
    const std::string_view s = shotsText;
    const size_t blank = s.find(' ');
    bool shotsOk = wholeUpTo(s.substr(0, blank), most);
    if (shotsOk && blank != std::string_view::npos) {
        // The positions after the count, which is read from the first three
        // characters and so has two digits: whole numbers up to the count.
        shotsOk = blank == 2;
        const long count = std::stol(std::string(s.substr(0, blank)));
        std::string_view rest = s.substr(blank);
        while (shotsOk && !(rest = trimmed(rest)).empty()) {
            const size_t end = rest.find(' ');
            shotsOk = wholeUpTo(rest.substr(0, end), count);
            rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
        }
    }
    if (!shotsOk) return "Select Number of Shots" + notListed(shotsText);
    const std::string angleText = angle.Text();
    if (angleText == "Deg of Rotation") return "Select Deg 0f Rotation";
    // Any whole number from 1 up: one above 360 is a full turn, which
    // SetupStepper writes back as "360" before it computes anything.
    const std::string_view a = trimmed(angleText);
    if (!digits(a) || a.find_first_not_of('0') == std::string_view::npos)
        return "Select Deg 0f Rotation" + notListed(angleText);
    return {};
}

}  // namespace korva::ui
