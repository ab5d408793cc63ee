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
#include "ui/widgets/translated.h"
#include "ui/windows.h"

namespace korva::ui {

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
        Text2.SetText(Filled(tr("Name from Label: no picture to read; take a test shot first")));
        return;
    }
    NameFromLabel(Image1.Picture());
}

void Form2::LabelFromTestShot(const std::string& path, bool shown) {
    // A picture shown is read where it is; one that was not is read from its file.
    const QImage picture = shown ? Image1.Picture() : imaging::ReadShownPicture(path);
    if (picture.isNull()) {
        Text2.SetText(Filled(tr("Label not read: the test shot %1 is no picture that can be read"),
                             fs::path(path).filename().string()));
        return;
    }
    NameFromLabel(picture);
}

void Form2::NameFromLabel(const QImage& picture) {
    const QImage rgbx =
        picture.format() == QImage::Format_RGBX8888 || picture.format() == QImage::Format_Grayscale8
            ? picture
            : picture.convertToFormat(QImage::Format_RGBX8888);
    imaging::labels::LabelPicture view;
    view.pixels = rgbx.constBits();
    view.width = rgbx.width();
    view.height = rgbx.height();
    view.bytesPerLine = static_cast<int>(rgbx.bytesPerLine());
    view.layout = rgbx.format() == QImage::Format_Grayscale8
                      ? imaging::labels::LabelPicture::Layout::Grey
                      : imaging::labels::LabelPicture::Layout::Rgbx;
    const imaging::labels::LabelRead read = imaging::labels::ReadLabel(view);
    if (!read.found) {
        Text2.SetText(read.error.empty()
                          ? Filled(tr("No label could be read in the picture"))
                          : Filled(tr("No label could be read in the picture: %1"), read.error));
        return;
    }
    const std::string& label = read.text;
    // Refused as the run refuses the field's own text.
    if (const std::string why = camera::PictureBaseRefusal(label); !why.empty()) {
        Text2.SetText(Filled(tr("Label not taken: File Name \"%1\" %2"), label, why));
        return;
    }
    Text5.SetText(label);
    const std::string named = Filled(tr("Label \"%1\" (%2): File Name set"), label, read.symbology);
    Text2.SetText(named + ApplyLabelPreset(label));
}

std::string Form2::ApplyLabelPreset(const std::string& label) {
    core::Dialogs& dialogs = windows_.dialogs();
    const fs::path folder = Text7.Text();
    const fs::path catalogueFile = folder / camera::kCatalogueFile;
    std::error_code ec;
    // No catalogue: labels name runs and nothing more.
    if (!fs::exists(catalogueFile, ec)) return "";
    std::string text, error;
    if (!core::ReadWholeFile(catalogueFile, &text, &error)) {
        dialogs.MsgBox(Filled(tr("%1 not read.\n%2"), camera::kCatalogueFile, error),
                       core::MsgButtons::OK, core::MsgIcon::Exclamation);
        return Filled(tr("; %1 not read"), camera::kCatalogueFile);
    }
    std::vector<std::string> errors;
    const std::optional<std::vector<camera::CatalogueRow>> rows =
        camera::ParseCatalogue(text, &errors);
    if (!rows) {
        dialogs.MsgBox(Filled(tr("%1 is refused:%2"), camera::kCatalogueFile, joined(errors)),
                       core::MsgButtons::OK, core::MsgIcon::Exclamation);
        return Filled(tr("; %1 refused, no preset applied"), camera::kCatalogueFile);
    }
    const camera::CatalogueRow* row = camera::FindCatalogueRow(*rows, label);
    if (!row) return Filled(tr("; no preset in the catalogue for it"));

    const std::string presetName = camera::PresetFileName(row->preset);
    if (!core::ReadWholeFile(folder / presetName, &text, &error)) {
        dialogs.MsgBox(Filled(tr("Preset \"%1\" not read.\n%2"), row->preset, error),
                       core::MsgButtons::OK, core::MsgIcon::Exclamation);
        return Filled(tr("; preset \"%1\" not read (%2)"), row->preset, presetName);
    }
    const std::optional<camera::Preset> preset = camera::ParsePreset(text, &errors);
    if (!preset) {
        dialogs.MsgBox(Filled(tr("%1 is refused:%2"), presetName, joined(errors)),
                       core::MsgButtons::OK, core::MsgIcon::Exclamation);
        return Filled(tr("; %1 refused, nothing of it applied"), presetName);
    }

    std::string applied, notes;
    if (preset->slot) {
        Combo10.SetText(*preset->slot);
        const std::string file = fs::path(SettingsFileName()).filename().string();
        if (!fs::exists(SettingsFileName(), ec)) {
            notes += Filled(tr("; %1 not found"), file);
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
            notes += Filled(tr("; %1 not loaded: the camera is not on"), *preset->camera);
        } else if (const camera::CamResult<> r = windows_.camera().LoadParameters(cam.string());
                   !r) {
            notes += Filled(tr("; %1 not loaded: %2"), *preset->camera, r.error().message);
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
    return Filled(tr("; preset \"%1\" applied:%2"), row->preset, applied) + notes;
}

}  // namespace korva::ui
