// "Name from Label": the product's label read in the picture names the run,
// and the catalogue's preset for it, when there is one, is applied. The same
// reading follows every test shot while "On Each Test Shot" is checked.

#include <QImage>
#include <filesystem>

#include "camera/file_names.h"
#include "camera/product_presets.h"
#include "core/atomic_file.h"
#include "imaging/labels/label_reader.h"
#include "imaging/shown_picture.h"
#include "ui/camera/form5.h"
#include "ui/main/form2.h"
#include "ui/windows.h"

namespace korva {

namespace fs = std::filesystem;

namespace {

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += "\n" + l;
    return out;
}

}  // namespace

void Form2::cmdNameFromLabel_Click() {
    if (!Image1.HasPicture()) {
        Text2.SetText("Name from Label: no picture to read; take a test shot first");
        return;
    }
    NameFromLabel(Image1.Picture());
}

void Form2::LabelFromTestShot(const std::string& path, bool shown) {
    // A picture shown is read where it is; one that was not is read from its file.
    const QImage picture = shown ? Image1.Picture() : imaging::ReadShownPicture(path);
    if (picture.isNull()) {
        Text2.SetText("Label not read: the test shot " + fs::path(path).filename().string() +
                      " is no picture that can be read");
        return;
    }
    NameFromLabel(picture);
}

void Form2::NameFromLabel(const QImage& picture) {
    const QImage rgbx =
        picture.format() == QImage::Format_RGBX8888 || picture.format() == QImage::Format_Grayscale8
            ? picture
            : picture.convertToFormat(QImage::Format_RGBX8888);
    imaging::LabelPicture view;
    view.pixels = rgbx.constBits();
    view.width = rgbx.width();
    view.height = rgbx.height();
    view.bytesPerLine = static_cast<int>(rgbx.bytesPerLine());
    view.layout = rgbx.format() == QImage::Format_Grayscale8 ? imaging::LabelPicture::Layout::Grey
                                                             : imaging::LabelPicture::Layout::Rgbx;
    const imaging::LabelRead read = imaging::ReadLabel(view);
    if (!read.found) {
        Text2.SetText(read.error.empty() ? "No label could be read in the picture"
                                         : "No label could be read in the picture: " + read.error);
        return;
    }
    const std::string& label = read.text;
    // Refused as the run refuses the field's own text.
    if (const std::string why = PictureBaseRefusal(label); !why.empty()) {
        Text2.SetText("Label not taken: File Name \"" + label + "\" " + why);
        return;
    }
    Text5.SetText(label);
    const std::string named = "Label \"" + label + "\" (" + read.symbology + "): File Name set";
    Text2.SetText(named + ApplyLabelPreset(label));
}

std::string Form2::ApplyLabelPreset(const std::string& label) {
    Dialogs& dialogs = windows_.dialogs();
    const fs::path folder = Text7.Text();
    const fs::path catalogueFile = folder / cam::kCatalogueFile;
    std::error_code ec;
    // No catalogue: labels name runs and nothing more.
    if (!fs::exists(catalogueFile, ec)) return "";
    std::string text, error;
    if (!ReadWholeFile(catalogueFile, &text, &error)) {
        dialogs.MsgBox(std::string(cam::kCatalogueFile) + " not read.\n" + error, MsgButtons::OK,
                       MsgIcon::Exclamation);
        return std::string("; ") + cam::kCatalogueFile + " not read";
    }
    std::vector<std::string> errors;
    const std::optional<std::vector<cam::CatalogueRow>> rows = cam::ParseCatalogue(text, &errors);
    if (!rows) {
        dialogs.MsgBox(std::string(cam::kCatalogueFile) + " is refused:" + joined(errors),
                       MsgButtons::OK, MsgIcon::Exclamation);
        return std::string("; ") + cam::kCatalogueFile + " refused, no preset applied";
    }
    const cam::CatalogueRow* row = cam::FindCatalogueRow(*rows, label);
    if (!row) return "; no preset in the catalogue for it";

    const std::string presetName = cam::PresetFileName(row->preset);
    if (!ReadWholeFile(folder / presetName, &text, &error)) {
        dialogs.MsgBox("Preset \"" + row->preset + "\" not read.\n" + error, MsgButtons::OK,
                       MsgIcon::Exclamation);
        return "; preset \"" + row->preset + "\" not read (" + presetName + ")";
    }
    const std::optional<cam::Preset> preset = cam::ParsePreset(text, &errors);
    if (!preset) {
        dialogs.MsgBox(presetName + " is refused:" + joined(errors), MsgButtons::OK,
                       MsgIcon::Exclamation);
        return "; " + presetName + " refused, nothing of it applied";
    }

    std::string applied, notes;
    if (preset->slot) {
        Combo10.SetText(*preset->slot);
        const std::string file = fs::path(SettingsFileName()).filename().string();
        if (!fs::exists(SettingsFileName(), ec)) {
            notes += "; " + file + " not found";
        } else {
            // Get Settings tells on the status line how far a damaged file was read.
            Text2.SetText("");
            GetSettings();
            applied += " " + file;
            if (!Text2.Text().empty()) notes += " (" + Text2.Text() + ")";
        }
    }
    if (preset->camera) {
        const fs::path cam = fs::path(*preset->camera).is_absolute() ? fs::path(*preset->camera)
                                                                     : folder / *preset->camera;
        if (!Option1.Value()) {
            notes += "; " + *preset->camera + " not loaded: the camera is not on";
        } else if (const CamResult<> r = windows_.camera().LoadParameters(cam.string()); !r) {
            notes += "; " + *preset->camera + " not loaded: " + r.error().message;
        } else {
            applied += " " + *preset->camera;
            // The parameters window shows what the camera now holds.
            if (windows_.hasForm5() && windows_.form5().isVisible()) windows_.form5().GetAvTvIso();
        }
    }
    Windows::PresetExport& exported = windows_.presetExport();
    exported.words = preset->exportWords;
    ++exported.generation;
    if (!preset->exportWords.empty()) {
        applied += " export";
        for (const auto& [key, value] : preset->exportWords) applied += " " + key + "=" + value;
    }
    return "; preset \"" + row->preset + "\" applied:" + applied + notes;
}

}  // namespace korva
