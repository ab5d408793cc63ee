#include "imaging/jpeg_finishing.h"

#include "app/app.h"
#include "imaging/frm_vbjpeg.h"
#include "ui/form2.h"

namespace korva {

void RegisterJpegFinishing(App& app) {
    FinishingTools& t = app.finishing();
    // The crop picture is the crop tool's to hand over; without one the main
    // picture is written.
    t.SetPicTest = [&app](bool fromCrop) {
        if (!fromCrop) app.jpegWindow().picTest.SetPicture(app.form2().Image1.Picture());
    };
    t.cmdSaveStdPic_Click = [&app] { app.jpegWindow().cmdSaveStdPic_Click(); };
    t.cmdOpen_Click = [&app] {
        frmVBJPEG& w = app.jpegWindow();
        w.cmdOpen_Click();
        return w.cmdSave.isEnabled();  // a failed read greys "Save"
    };
    t.cmdSave_Click = [&app] { app.jpegWindow().cmdSave_Click(); };
}

}  // namespace korva
