// A translation made from the template and compiled by the build, with no
// change of the code: the program finds it for its language and shows its own
// texts translated, through every way they are marked (a window's tr(), a
// text translated in a context of its window's name, lists of marked words),
// with their values filled in; the program's established captions and
// messages stay as they are written.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTranslator>

#include "app/app.h"
#include "app/translation.h"
#include "core/clock.h"
#include "core/dialogs.h"
#include "turntable/commands.h"
#include "ui/camera/frm_live.h"
#include "ui/crop/select_file.h"
#include "ui/main/form2.h"
#include "ui/rotation/rotation.h"
#include "ui/rotation/spin_export_dialog.h"
#include "ui/sequence/run_helpers.h"
#include "ui/sequence/run_recorder.h"

namespace korva {
namespace {

const QString kFolder = QStringLiteral(KORVA_THROWAWAY_QM_DIR);

TEST(TranslationFilesTest, TheLanguagesFileIsFoundInTheFirstFolderThatHoldsOne) {
    const QTemporaryDir empty;
    const struct {
        const char* locale;
        QStringList folders;
        bool found;
    } cases[] = {
        {"eo", {kFolder}, true},
        // The installed folder first, where a build tree has none.
        {"eo", {empty.path() + "/share", kFolder}, true},
        {"de_DE", {kFolder}, false},
        {"eo", {empty.path()}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " in " + c.folders.join(", ").toStdString());
        QTranslator translator;
        EXPECT_EQ(app::InstallTranslation(translator, QLocale(c.locale), c.folders), c.found);
        QCoreApplication::removeTranslator(&translator);
    }
}

class TranslatedProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(app::InstallTranslation(translator, QLocale("eo"), {kFolder}));
    }
    void TearDown() override { QCoreApplication::removeTranslator(&translator); }
    QTranslator translator;
};

TEST_F(TranslatedProgramTest, TheProgramsOwnTextsAreShownTranslated) {
    core::ScriptedDialogs dialogs;
    core::TestClock clock;
    app::App app{dialogs, clock};
    ui::Form2& f = app.form2();
    const std::string badCell = "+5";  // a number without its command character
    ASSERT_FALSE(turntable::SentCommandRefusal(badCell).empty());
    const struct {
        const char* what;
        std::string shown, translated;
    } cases[] = {
        // A window's own tr(), in its constructor and in its header.
        {"the zoom list", f.ZoomList.List(4), "[eo] Fit the screen"},
        {"a button made in the header", f.cmdNameFromLabel.Caption(), "[eo] Name from Label"},
        {"a tooltip", f.Text27.toolTip().toStdString(),
         "[eo] Pictures that still fit on the camera's memory card"},
        {"live view", app.liveWindow().lblMagnifier.Caption(), "[eo] Magnifier"},
        // Texts translated in the context of their window's name, values filled in.
        {"a refused row", ui::RowCommandRefusal(0, badCell),
         "[eo] Command 1 not sent: " + turntable::SentCommandRefusal(badCell)},
        {"the crop worker's outcome", ui::CropOutcomeText(ui::CropOutcome::NoPicture),
         "[eo] Not cropped: no picture on display"},
        {"the run record's words", ui::RunRecorder::tr("not checked").toStdString(),
         "[eo] not checked"},
        // Lists of marked words.
        {"the export's background", app.rotation().exportDialog().cmbBackground.List(1),
         "[eo] White"},
        {"the export's crop", app.rotation().exportDialog().cmbCrop.List(0), "[eo] Whole picture"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.shown, c.translated) << c.what;
}

TEST_F(TranslatedProgramTest, TheOriginalProgramsCaptionsAndMessagesStayAsWritten) {
    core::ScriptedDialogs dialogs;
    core::TestClock clock;
    app::App app{dialogs, clock};
    ui::Form2& f = app.form2();
    EXPECT_EQ(f.Command4.Caption(), "START");
    EXPECT_EQ(f.Command13.Caption(), "Test Shot");
    EXPECT_EQ(f.Text1.Text(), "Select Com Port\n");
    EXPECT_EQ(app.liveWindow().windowTitle().toStdString(), "Live View");
    // "START" with no storage chosen: an established message.
    f.Command4.Click();
    ASSERT_FALSE(dialogs.messages().empty());
    EXPECT_EQ(dialogs.messages().back(), "Choose Auto Save and/or CF Card to save your images");
}

}  // namespace
}  // namespace korva
