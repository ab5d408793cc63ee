// Start-up and closing of the main window: the delay lists of the user's
// locale, the scratch pictures, and the orderly closing that ends with
// "0W 0D" to the controller, also when the small window is the one closed.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLocale>
#include <QThread>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "app/app.h"
#include "camera/simulated_camera.h"
#include "core/atomic_file.h"
#include "core/clock.h"
#include "core/dialogs.h"
#include "support/studio.h"
#include "support/temp_dir.h"
#include "ui/camera/frm_live.h"
#include "ui/main/form2.h"
#include "ui/main/form3.h"
#include "ui/sequence/form1.h"
#include "ui/working_folder.h"

namespace korva {
namespace {

namespace fs = std::filesystem;

// Created by the tests before start-up or closing, then looked for afterwards.
constexpr const char* kScratch[] = {"Dump.jpg", "Dump2.bmp", "Dump3.bmp", "Dump4.bmp"};

std::vector<std::string> items(const ui::ListField& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.ListCount(); ++i) out.push_back(list.List(i));
    return out;
}

// The stream is a temporary, so the file is written and closed by the time this returns. An
// existing file is overwritten; the parent folder must exist already.
void touch(const fs::path& file) {
    std::ofstream(file) << "picture";
}

// The locale the program starts in, for the length of a test.
class LocaleGuard {
  public:
    explicit LocaleGuard(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleGuard() { QLocale::setDefault(saved_); }

  private:
    // Initialised before the constructor body runs, so it holds the default locale from before the
    // change, which the destructor puts back.
    QLocale saved_;
};

// The expected lists are written out in full and in order. Fractions carry no leading zero, so a
// quarter is ",25" or ".25".
struct LocaleCase {
    const char* name;
    QLocale::Language language;
    QLocale::Territory territory;
    std::vector<std::string> shootDelays;
    std::vector<std::string> turntableDelays;
};

class DelayListsTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(DelayListsTest, FollowTheLocalesDecimalSeparator) {
    const LocaleCase& c = GetParam();
    // Set before the App is built, because the lists are expected to follow the locale in force at
    // that time. Being declared first, it is also undone only after the App is gone.
    LocaleGuard locale(QLocale(c.language, c.territory));
    core::ScriptedDialogs dialogs;
    core::TestClock clock;
    app::App app(dialogs, clock);
    ui::Form2& f = app.form2();
    EXPECT_EQ(items(f.Combo1), c.shootDelays);
    EXPECT_EQ(items(f.Combo7), c.turntableDelays);
    EXPECT_EQ(f.Combo1.Text(), "0");
    EXPECT_EQ(f.Combo7.Text(), "0");
}

// The two German entries share a language and differ only in territory, so they show that the
// separator comes from the whole locale: a comma for Germany, a point for Switzerland.
INSTANTIATE_TEST_SUITE_P(
    Locales, DelayListsTest,
    ::testing::Values(LocaleCase{"German",
                                 QLocale::German,
                                 QLocale::Germany,
                                 {"0", ",25", ",5", "1", "1,5", "2", "2,5", "5", "10", "15", "20",
                                  "25", "Manual"},
                                 {"0", ",25", ",5", "1", "1,5", "2", "2,5", "5", "10"}},
                      LocaleCase{"French",
                                 QLocale::French,
                                 QLocale::France,
                                 {"0", ",25", ",5", "1", "1,5", "2", "2,5", "5", "10", "15", "20",
                                  "25", "Manual"},
                                 {"0", ",25", ",5", "1", "1,5", "2", "2,5", "5", "10"}},
                      LocaleCase{"English",
                                 QLocale::English,
                                 QLocale::UnitedStates,
                                 {"0", ".25", ".5", "1", "1.5", "2", "2.5", "5", "10", "15", "20",
                                  "25", "Manual"},
                                 {"0", ".25", ".5", "1", "1.5", "2", "2.5", "5", "10"}},
                      LocaleCase{"Swiss German",
                                 QLocale::German,
                                 QLocale::Switzerland,
                                 {"0", ".25", ".5", "1", "1.5", "2", "2.5", "5", "10", "15", "20",
                                  "25", "Manual"},
                                 {"0", ".25", ".5", "1", "1.5", "2", "2.5", "5", "10"}}),
    [](const auto& info) {
        // Test names may not contain blanks, so "Swiss German" becomes "SwissGerman".
        std::string n = info.param.name;
        std::erase(n, ' ');
        return n;
    });

TEST(StartupTest, StartsInTheWorkingFolderAndRemovesScratchPicturesItCan) {
    WorkingFolderGuard guard;
    TempDir folder;
    for (const char* name : kScratch) touch(folder.path() / name);
    // One that cannot be deleted: a folder with something in it.
    fs::remove(folder.path() / "Dump2.bmp");
    fs::create_directory(folder.path() / "Dump2.bmp");
    // The file inside matters: an empty folder could be deleted by a plain remove, and then the
    // failing case would not be tested.
    touch(folder.path() / "Dump2.bmp" / "inside");
    touch(folder.path() / "Seq404.txt");
    // Must come before the App is built, since start-up takes the current folder as its working
    // folder.
    fs::current_path(folder.path());

    core::ScriptedDialogs dialogs;
    core::TestClock clock;
    app::App app(dialogs, clock);
    ui::Form2& f = app.form2();
    // Compared with current_path() and not folder.path(), because the system may report the same
    // folder under another spelling, for instance with links resolved.
    EXPECT_EQ(fs::path(f.Text7.Text()), fs::current_path());
    for (const char* name : {"Dump.jpg", "Dump3.bmp", "Dump4.bmp"})
        EXPECT_FALSE(fs::exists(folder.path() / name)) << name;
    EXPECT_TRUE(fs::exists(folder.path() / "Dump2.bmp" / "inside"));
    EXPECT_TRUE(fs::exists(folder.path() / "Seq404.txt"));
    // The scratch picture that could not be removed is passed over silently, with no message box.
    EXPECT_TRUE(dialogs.shown().empty());
    // The Sequence Setup window exists, hidden, from start-up on.
    EXPECT_TRUE(app.hasForm1());
    EXPECT_FALSE(app.form1().isVisible());
    EXPECT_EQ(f.Combo6.Text(), "lum");
    EXPECT_EQ(f.Combo8.Text(), "Bars");
}

// Saves killed part-way by an earlier run leave temporaries; the program
// clears its own from the program folder at start. A folder chosen for
// pictures is only looked at: nothing in it goes, the user's backups never.
TEST(StartupTest, StaleTemporariesGoAtStartButNotWhenAFolderIsChosen) {
    WorkingFolderGuard guard;
    TempDir folder, pictures;
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(72);
    // Writes the file first and dates it back second, because writing sets the modification time
    // to now.
    auto stale = [&](const fs::path& file) {
        touch(file);
        fs::last_write_time(file, old);
        return file;
    };
    const std::string own(core::kTemporaryPrefix);
    // The only file here expected to go: it has the program's own prefix, is three days old and
    // lies in the program folder.
    const fs::path settings = stale(folder.path() / (own + "Settings5.txt.Ab12Cd"));
    const fs::path settingsBackup = stale(folder.path() / ".Settings5.txt.backup");
    // Has the same prefix and age as the settings temporary, so only its place in the pictures
    // folder keeps it.
    const fs::path picture = stale(pictures.path() / (own + "Vase0007.jpg.xY34zW"));
    std::vector<fs::path> usersOwn;
    // Names with a leading dot and a suffix, much like temporaries but without the program's
    // prefix.
    for (const char* name :
         {".notes.txt.backup", ".Vase0001.jpg.Backup", ".wedding.jpg.a1b2c3", ".report.txt.latest"})
        usersOwn.push_back(stale(pictures.path() / name));
    const fs::path record = stale(pictures.path() / "Vase.run.json");
    fs::current_path(folder.path());

    core::ScriptedDialogs dialogs;
    core::TestClock clock;
    app::App app(dialogs, clock);
    ui::Form2& f = app.form2();  // the main window loads when first asked for
    EXPECT_FALSE(fs::exists(settings));
    EXPECT_TRUE(fs::exists(settingsBackup));
    f.Dir1.SetPath(pictures.path().string());
    // Shows that the choice of folder took effect; without it the checks below would pass even if
    // the folder had never been visited.
    ASSERT_EQ(f.Text4.Text(), pictures.path().string());
    EXPECT_TRUE(fs::exists(picture));
    for (const fs::path& file : usersOwn) EXPECT_TRUE(fs::exists(file)) << file;
    EXPECT_TRUE(fs::exists(record));
}

// The bytes the controller received, once the last write has reached it.
std::string ReceivedEndingWith(const Studio& s, const std::string& tail) {
    QElapsedTimer t;
    t.start();
    std::string bytes = s.sim.received();
    while (!bytes.ends_with(tail) && t.elapsed() < 2000) {
        QThread::msleep(5);
        bytes = s.sim.received();
    }
    return bytes;
}

// The program on the controller simulator, its main window shown.
class ClosingTest : public ::testing::Test {
  protected:
    ClosingTest() { f.show(); }

    std::string receivedEndingWith(const std::string& tail) { return ReceivedEndingWith(s, tail); }

    // Declared before f, which is a reference into the App that this object holds.
    Studio s;
    ui::Form2& f = s.app.form2();
};

TEST_F(ClosingTest, ClosingTheMainWindowEndsWithZeroWZeroDAndClosesEverything) {
    s.connect();
    ASSERT_EQ(f.Text1.Text(), "Gyra Found");
    // Made only now because the main window is already loaded, so its start-up clearing cannot
    // have removed them and closing has to.
    for (const char* name : kScratch) touch(s.folder.path() / name);
    touch(core::ScratchSpare(s.folder.path() / "Dump2.bmp"));
    s.app.form1().show();
    s.app.form3();
    // Forgets what connecting may have recorded, so the single beep counted below belongs to the
    // closing.
    s.dialogs.clear();

    f.close();
    const std::string bytes = receivedEndingWith("0W 0D");
    ASSERT_TRUE(bytes.ends_with("0W 0D")) << bytes;
    // find gives the first match, which must also be the last five bytes: in "Z0W 0D", six bytes
    // long, it is at 1, and 6 - 5 = 1.
    EXPECT_EQ(bytes.find("0W 0D"), bytes.size() - 5);  // exactly once
    EXPECT_FALSE(f.Option3.Value());
    EXPECT_FALSE(s.app.link().IsOpen());
    EXPECT_EQ(s.dialogs.beeps(), 1);
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(s.app.form1().isVisible());
    for (const char* name : kScratch) EXPECT_FALSE(fs::exists(s.folder.path() / name)) << name;
    EXPECT_FALSE(fs::exists(core::ScratchSpare(s.folder.path() / "Dump2.bmp")));
}

// Without a connection no closing command is sent, yet the rest of the closing still runs.
TEST_F(ClosingTest, ClosingWithThePortClosedAndNoCameraStillBeeps) {
    f.close();
    EXPECT_EQ(s.sim.received(), "");
    EXPECT_EQ(s.dialogs.beeps(), 1);
    EXPECT_FALSE(f.isVisible());
}

TEST_F(ClosingTest, ClosingTheSmallWindowClosesTheMainWindowToo) {
    s.connect();
    f.Command7.Click();
    ui::Form3& small = s.app.form3();
    ASSERT_TRUE(small.isVisible());
    small.close();
    EXPECT_TRUE(receivedEndingWith("0W 0D").ends_with("0W 0D"));
    EXPECT_EQ(s.dialogs.beeps(), 1);
    EXPECT_FALSE(small.isVisible());
    EXPECT_FALSE(f.isVisible());
}

// A right-button jog goes on after the release, so closing has to send the stop, "Z", itself.
TEST_F(ClosingTest, TableLeftTurningByARightButtonJogIsStoppedBeforeZeroWZeroD) {
    s.connect();
    f.Combo5.SetText("Gyra-A");
    f.Command1.Press(2);
    f.Command1.Release(2);
    ASSERT_EQ(s.sim.stage().continuousDirection, 1);
    // Drops the slew set-up and start commands, so that the complete traffic of the closing can be
    // compared exactly.
    s.sim.clearReceived();
    f.close();
    EXPECT_EQ(receivedEndingWith("0W 0D"), "Z0W 0D");
    EXPECT_EQ(s.sim.stage().continuousDirection, 0);
}

TEST_F(ClosingTest, CameraNotificationsAfterClosingReachNoHandler) {
    ui::Form1& f1 = s.app.form1();
    f1.CamRemoteActiveXX2.OnProgressA(40);
    // Proves that the notification reaches the progress bar while the window is open; otherwise
    // the unchanged 40 after closing would mean nothing.
    ASSERT_EQ(f.ProgressBar1.Value(), 40);
    f.Text21.SetText("Start");
    f.close();
    f1.CamRemoteActiveXX2.OnProgressA(100);
    EXPECT_EQ(f.ProgressBar1.Value(), 40);
    EXPECT_EQ(f.Text45.Text(), "0");
}

// Closing with a camera session open, live view on or off: the port is closed
// first, then live view is stopped and the camera let go, then the beep.
struct CameraClosingCase {
    const char* name;
    bool liveView;
    std::vector<std::string> cameraCalls;
};

// GoogleTest finds this by its name and prints the case's name in messages instead of the raw
// bytes of the struct.
void PrintTo(const CameraClosingCase& c, std::ostream* os) {
    *os << c.name;
}

class ClosingWithCameraTest : public ::testing::TestWithParam<CameraClosingCase> {
  protected:
    ClosingWithCameraTest() : s(FastBoard(), makeCamera()) {}

    std::unique_ptr<camera::Camera> makeCamera() {
        camera::SimulatedCameraOptions o;
        o.liveViewSize = {120, 80};
        auto c = std::make_unique<camera::SimulatedCamera>(o);
        // Keeps a plain pointer for the checks before ownership passes to the Studio, so it is
        // valid only while the Studio keeps the camera.
        camera = c.get();
        return c;
    }

    // Must stay above s: makeCamera() sets it while s is being constructed, and if it were
    // declared later its nullptr initialiser would wipe the pointer out.
    camera::SimulatedCamera* camera = nullptr;
    Studio s;
    ui::Form2& f = s.app.form2();
};

TEST_P(ClosingWithCameraTest, LetsTheControllerGoThenTheCameraThenBeeps) {
    const CameraClosingCase& c = GetParam();
    f.show();
    s.connect();
    ASSERT_EQ(f.Text1.Text(), "Gyra Found");
    f.Combo2.SetText("24");
    f.Command10.Click();  // "Camera On"
    ASSERT_TRUE(f.Option1.Value());
    if (c.liveView) {
        f.Command22.Click();  // "Live View ON"
        ASSERT_TRUE(camera->LiveViewRunning());
        ASSERT_TRUE(s.app.liveWindow().isVisible());
    }
    // Leaves out the calls that opened the session and live view, so the lists compared below hold
    // only the closing.
    camera->clearCalls();

    // What had happened when the camera was marked inactive, and at the beep.
    struct Moment {
        // Apart from seen, the flags start at the values that would fail the checks, so a moment
        // that was never recorded cannot pass.
        bool seen = false;
        bool portOpen = true;
        std::vector<std::string> cameraCalls;
        bool liveWindowShown = true;
        bool cameraActive = true;
    } released, beeped;
    QObject::connect(&f.Option1, &QRadioButton::toggled, [&](bool on) {
        // Only the first change to off is recorded. hasLiveWindow() is asked before liveWindow(),
        // so the window is fetched only if it exists.
        if (on || released.seen) return;
        released = {true, s.app.link().IsOpen(), camera->calls(),
                    s.app.hasLiveWindow() && s.app.liveWindow().isVisible(), on};
    });
    s.dialogs.setObserver([&](const core::ShownBox& b) {
        if (b.kind != core::ShownBox::Beep || beeped.seen) return;
        // The false is a fixed filler for liveWindowShown, which is checked only for the release.
        beeped = {true, s.app.link().IsOpen(), camera->calls(), false, f.Option1.Value()};
    });

    f.close();

    EXPECT_EQ(camera->calls(), c.cameraCalls);
    EXPECT_FALSE(camera->LiveViewRunning());
    EXPECT_EQ(f.Check24.Value(), 0);
    ASSERT_TRUE(released.seen);
    EXPECT_FALSE(released.portOpen);  // the controller was let go first
    // The list is already complete when the camera is marked inactive, and the same list at the
    // beep and after closing shows that no camera call follows.
    EXPECT_EQ(released.cameraCalls, c.cameraCalls);
    EXPECT_FALSE(released.liveWindowShown);
    ASSERT_TRUE(beeped.seen);
    EXPECT_FALSE(beeped.cameraActive);
    EXPECT_EQ(beeped.cameraCalls, c.cameraCalls);
    EXPECT_EQ(s.dialogs.beeps(), 1);
    const std::string bytes = ReceivedEndingWith(s, "0W 0D");
    EXPECT_TRUE(bytes.ends_with("0W 0D")) << bytes;
    EXPECT_FALSE(f.isVisible());
}

// Both cases end the session in the same three steps; with live view on, "StopLiveView" has to
// come before them.
INSTANTIATE_TEST_SUITE_P(
    Sessions, ClosingWithCameraTest,
    ::testing::Values(
        CameraClosingCase{"LiveViewOff", false, {"EndSession1", "EndSession2", "EndSession3"}},
        CameraClosingCase{
            "LiveViewOn", true, {"StopLiveView", "EndSession1", "EndSession2", "EndSession3"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korva
