#include "ui/sequence/picture_finishing.h"

#include <filesystem>

#include "imaging/shown_picture.h"
#include "ui/main/form2.h"
#include "ui/windows.h"

namespace korva::ui {

namespace {

namespace fs = std::filesystem;

// Where the download stored this shot's picture; empty when it stored none.
const std::string& storedPicture(Windows& app) {
    return app.shotPictures().StoredPath();
}

// A stored picture larger than the program takes is left as the camera wrote
// it, and the status line says why.
bool tooLarge(Windows& app) {
    Form2& f2 = app.form2();
    const std::string& stored = storedPicture(app);
    std::string refusal;
    if (imaging::ShownPictureHeaderReads(stored, &refusal) || refusal.empty()) return false;
    f2.Text2.SetText("Not finished: " + fs::path(stored).filename().string() + ", " + refusal);
    return true;
}

// The histogram, the crop and the rewrite work on the picture the main window
// shows, and the rewrite writes it over the stored one: the two must be the
// same picture. One the window could not show (too large, or unreadable)
// leaves the window with an earlier picture, whose pixels must never be
// written over it; the status line says so.
bool showsStored(Windows& app) {
    Form2& f2 = app.form2();
    const std::string& stored = storedPicture(app);
    if (stored.empty()) return false;
    if (f2.Image1.HasPicture() &&
        fs::path(f2.Image1.FileName()).lexically_normal() == fs::path(stored).lexically_normal())
        return true;
    if (!tooLarge(app))
        f2.Text2.SetText("Not finished: the main window does not show " +
                         fs::path(stored).filename().string());
    return false;
}

void run(const std::function<void()>& step) {
    if (step) step();
}

// Rewrites the stored picture from picTest at full size, whatever the
// divisor the main window holds for the reduction.
void saveFullSize(Windows& app, bool fromCrop) {
    FinishingTools& t = app.finishing();
    if (!t.SetPicTest || !t.SaveStdPic) return;
    t.SetPicTest(fromCrop);
    t.SaveStdPic(1);
}

// Cuts the latest picture; when nothing could be cut the status line says
// why, and the earlier cut-out must not be written in its place.
bool cropped(Windows& app) {
    const CropResult r = app.finishing().CropLatestPicture();
    if (!r.cut) app.form2().Text2.SetText(r.why);
    return r.cut;
}

void reduce(Windows& app) {
    FinishingTools& t = app.finishing();
    if (!t.cmdOpen_Click || !t.cmdSave_Click) return;
    // A picture that could not be read is left as it is: the worker still
    // holds an earlier picture, which must not be written over this one.
    if (t.cmdOpen_Click()) t.cmdSave_Click();
}
}  // namespace

void FinishPicture(Windows& app) {
    Form2& f2 = app.form2();
    FinishingTools& t = app.finishing();
    // A shot whose picture was not stored has nothing to finish.
    if (storedPicture(app).empty()) return;
    // "No Display" keeps the preview as it was, and no step writes.
    if (f2.Check26.Value() == 0 && !showsStored(app)) return;
    const bool histogram = f2.Check12.Value() == 1 && t.HistoGram;
    if (histogram) {
        t.HistoGram();
        run(t.cmdOverExposure_Click);
    }
    // Without a crop tool there is no crop picture: the whole picture is kept.
    const bool crop = f2.Check23.Value() == 1 && t.CropLatestPicture;
    const bool cut = crop && cropped(app);
    if (f2.Check26.Value() == 0) {
        // A crop that failed leaves the stored picture as the camera wrote it.
        if (!crop || cut) saveFullSize(app, crop);
        if (f2.Check22.Value() == 1) reduce(app);
    }
    if (histogram) run(t.FinishHotSpotsFile);
    if (t.KeepPreview) t.KeepPreview(storedPicture(app));
}

void FinishPictureShort(Windows& app) {
    Form2& f2 = app.form2();
    FinishingTools& t = app.finishing();
    const bool test = f2.Check7.Value() == 1;
    const bool halted = f2.Check15.Value() == 1;
    const bool histogram =
        f2.Text10.Text() != "Raw" && f2.Check12.Value() == 1 && (test || halted) && t.HistoGram;
    if (histogram) {
        t.HistoGram();
        run(t.cmdOverExposure_Click);
    }
    if (f2.Check23.Value() == 1 && (test || halted) && t.CropLatestPicture) {
        // A halted run writes the cut-out over the stored picture, so it is
        // cut only from that picture.
        const bool ofStored =
            !halted || f2.Text10.Text() == "Raw" || f2.Check26.Value() == 1 || showsStored(app);
        if (ofStored && cropped(app) && halted) saveFullSize(app, true);
    }
    // The reduction reads the stored picture itself, when this shot has one.
    if (f2.Check22.Value() == 1 && halted && !storedPicture(app).empty() && !tooLarge(app))
        reduce(app);
    if (histogram) run(t.FinishHotSpotsFile);
}

}  // namespace korva::ui
