// "Save Settings" and "Get Settings": thirty main-window fields in a settings
// file of the program folder, chosen by the slot list, followed by the rows
// of the Rows window.

#include <filesystem>

#include "camera/file_names.h"
#include "core/atomic_file.h"
#include "core/settings_format.h"
#include "turntable/commands.h"
#include "ui/main/form2.h"
#include "ui/sequence/frm_rows.h"
#include "ui/widgets/translated.h"
#include "ui/windows.h"

namespace korva::ui {

namespace {

// Lines 8 to 23, in file order.
constexpr CheckField Form2::*kCheckLines[] = {
    &Form2::Check1,  &Form2::Check2,  &Form2::Check3,  &Form2::Check4,
    &Form2::Check5,  &Form2::Check6,  &Form2::Check8,  &Form2::Check11,
    &Form2::Check12, &Form2::Check13, &Form2::Check14, &Form2::Check16,
    &Form2::Check19, &Form2::Check21, &Form2::Check22, &Form2::Check27};
constexpr int kFirstCheckLine = 8;

// Lines 26 to 30.
constexpr TextField Form2::*kTextLines[] = {&Form2::Text25, &Form2::Text33, &Form2::Text34,
                                            &Form2::Text37, &Form2::Text38};

// A folder read from a settings file is taken only when it exists here and is
// named in full without "..": a relative name would depend on the folder the
// program happens to be in, and either could send pictures anywhere.
bool folderHere(const std::string& value) {
    const std::filesystem::path folder(value);
    if (!folder.is_absolute()) return false;
    for (const std::filesystem::path& part : folder)
        if (part == "..") return false;
    std::error_code ec;
    return std::filesystem::is_directory(folder, ec);
}

}  // namespace

std::string Form2::SettingsFileName() const {
    return (std::filesystem::path(Text7.Text()) / ("Settings" + Combo10.Text() + ".txt")).string();
}

// A slot typed into the list names a file of the program folder and nothing
// more; otherwise the operator is told and nothing is read or written.
static bool slotIsPlain(Windows& app, const std::string& slot) {
    if (slot.empty() || camera::PlainFileName(slot)) return true;
    app.dialogs().MsgBox(
        Filled(Form2::tr("Settings slot \"%1\" may not hold a folder or \"..\""), slot),
        core::MsgButtons::OK, core::MsgIcon::Exclamation);
    return false;
}

void Form2::SaveSettings() {
    if (!slotIsPlain(windows_, Combo10.Text())) return;
    std::array<std::string, core::kSettingsLines> v;
    v[0] = std::to_string(VScroll1.Value());
    v[1] = Combo2.Text();
    v[2] = Combo3.Text();
    v[3] = Combo4.Text();
    v[4] = Combo5.Text();
    v[5] = Combo9.Text();
    v[6] = std::to_string(Slider1.Value());
    int line = kFirstCheckLine;
    for (CheckField Form2::*box : kCheckLines) v[line++ - 1] = std::to_string((this->*box).Value());
    v[23] = Dir1.Path();
    v[24] = Text4.Text();
    line = 26;
    for (TextField Form2::*text : kTextLines) v[line++ - 1] = (this->*text).Text();

    // The Rows window's rows follow the thirty lines, which older versions
    // read alone.
    const frmRows& rows = windows_.rowsWindow();
    if (const std::string why = rows.SaveRefusal(); !why.empty()) {
        windows_.dialogs().MsgBox("Settings not saved.\n" + why, core::MsgButtons::OK,
                                  core::MsgIcon::Exclamation);
        return;
    }
    const std::string text =
        core::FormatSettingsFile(v) +
        core::FormatSettingsLines(rows.SettingsValues(), frmRows::kNumberValues);
    std::string error;
    if (!core::WriteFileAtomically(SettingsFileName(), text, &error))
        windows_.dialogs().MsgBox(Filled(tr("Settings not saved.\n%1"), error),
                                  core::MsgButtons::OK, core::MsgIcon::Exclamation);
}

void Form2::GetSettings() {
    if (!slotIsPlain(windows_, Combo10.Text())) return;
    const std::string name = SettingsFileName();
    std::error_code ec;
    // A slot that was never saved changes nothing and is not reported.
    if (!std::filesystem::exists(name, ec)) return;
    std::string bytes, error;
    if (!core::ReadWholeFile(name, &bytes, &error)) {
        windows_.dialogs().MsgBox(Filled(tr("Settings not read.\n%1"), error), core::MsgButtons::OK,
                                  core::MsgIcon::Exclamation);
        return;
    }
    const std::vector<std::string> lines = core::SettingsFileLines(
        bytes, core::kSettingsLines + frmRows::kNumberValues + frmRows::kLines);
    const std::string file = std::filesystem::path(name).filename().string();
    std::string foldersNotTaken;  // one line per folder, for the operator
    std::string unfit;            // why the line that stopped the reading was not taken

    // Sets the field of line n (1-based) from its value; false when the value
    // does not fit the field. Each assignment runs the field's own reaction.
    const auto apply = [&](int n, const std::string& value) -> bool {
        const auto number = [&]() { return core::SettingsNumber(value); };
        if (n == 1) {
            const std::optional<long> port = number();
            if (!port || *port < VScroll1.minimum() || *port > VScroll1.maximum()) return false;
            VScroll1.SetValue(static_cast<int>(*port));
        } else if (n >= 2 && n <= 6) {
            ListField* lists[] = {&Combo2, &Combo3, &Combo4, &Combo5, &Combo9};
            ListField& list = *lists[n - 2];
            if (&list == &Combo5) {
                // A file saved before any model was chosen holds an empty
                // model; it reads back as no model chosen.
                if (value.empty()) {
                    if (Combo5.ListIndex() != -1) {
                        Combo5.setCurrentIndex(-1);
                        Combo5_Click();
                    }
                    return true;
                }
                if (Combo5.findText(QString::fromStdString(value)) < 0) return false;
            }
            // The rate becomes the speed of the next jog. The model's own
            // limit comes with line 5, and with the jog's check.
            if (&list == &Combo4)
                unfit = turntable::SlewRateRefusal(value, turntable::kFastestSlewRpm);
            if (!unfit.empty()) return false;
            list.SetText(value);
        } else if (n == 7) {
            const std::optional<long> zoom = number();
            if (!zoom || *zoom < Slider1.minimum() || *zoom > Slider1.maximum()) return false;
            Slider1.SetValue(static_cast<int>(*zoom));
        } else if (n >= kFirstCheckLine && n < kFirstCheckLine + 16) {
            // 2 is a greyed box; these boxes have two states and show it checked.
            const std::optional<long> check = number();
            if (!check || *check < 0 || *check > 2) return false;
            (this->*kCheckLines[n - kFirstCheckLine]).SetValue(*check == 0 ? 0 : 1);
        } else if (n == 24) {
            // A folder that no longer exists leaves the list where it is.
            if (folderHere(value)) Dir1.SetPath(value);
        } else if (n == 25 || n == 26) {
            // Where pictures go: a folder that is not here leaves the field at
            // its prompt, so a run asks for one, and the operator is told.
            TextField& field = n == 25 ? Text4 : Text25;
            const char* prompt = n == 25 ? "Image Folder" : "Root/Drive/Folder";
            if (value == prompt || folderHere(value)) {
                field.SetText(value);
            } else {
                field.SetText(prompt);
                foldersNotTaken += std::string("\n") + prompt + " \"" + value + "\"";
            }
        } else {
            (this->*kTextLines[n - 26]).SetText(value);
        }
        return true;
    };

    const auto tellFoldersNotTaken = [&] {
        if (!foldersNotTaken.empty())
            windows_.dialogs().MsgBox(
                Filled(tr("%1 names folders that are not here; choose them again:%2"), file,
                       foldersNotTaken),
                core::MsgButtons::OK, core::MsgIcon::Exclamation);
    };
    for (int n = 1; n <= core::kSettingsLines; ++n) {
        const bool present = n <= static_cast<int>(lines.size());
        if (!present || !apply(n, core::SettingsLineValue(lines[static_cast<size_t>(n - 1)]))) {
            // The fields read so far keep their new values, the rest theirs.
            Text2.SetText(Filled(tr("Settings read to line %1 of %2"), n - 1, file) +
                          (unfit.empty() ? "" : Filled(tr("; line %1: %2"), n, unfit)));
            tellFoldersNotTaken();
            return;
        }
    }
    tellFoldersNotTaken();
    if (Text41.Text() == "1200") Combo5.SetList(3, "Gyra-D");
    // The rows, read back whole or not at all; a file of thirty lines has none.
    std::vector<std::string> rowValues;
    for (std::size_t n = core::kSettingsLines; n < lines.size(); ++n)
        rowValues.push_back(core::SettingsLineValue(lines[n]));
    std::string why;
    if (!windows_.rowsWindow().TakeSettingsValues(rowValues, core::kSettingsLines + 1, &why))
        windows_.dialogs().MsgBox(
            "Rows not read from " + file + ", they stay as they were:\n" + why,
            core::MsgButtons::OK, core::MsgIcon::Exclamation);
}

}  // namespace korva::ui
