// The camera parameters window on the simulated camera, driven through its
// handlers: what it reads, what the selections send back, the time steps, the
// style and shift, the parameter files, and what happens when the camera
// fails.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "app/app.h"
#include "camera/simulated_camera.h"
#include "core/atomic_file.h"
#include "core/clock.h"
#include "core/dialogs.h"
#include "support/event_loop.h"
#include "support/temp_dir.h"
#include "ui/camera/form5.h"
#include "ui/imaging/frm_histogram.h"
#include "ui/main/form2.h"
#include "ui/sequence/form1.h"

namespace korva {
namespace {

namespace fs = std::filesystem;
using Calls = std::vector<std::string>;

// The values the body holds before the window reads it.
constexpr std::int32_t kAv = 16;    // "5.6"
// The camera's values are indexes into the lists of this window, counted from the "-" at 0: item
// 35 of ComboTv is "1/60".
constexpr std::int32_t kTv = 35;    // "1/60"
constexpr std::int32_t kIso = 9;    // "250"
constexpr std::int32_t kStyle = 5;  // "Monochrome"

// A program with a simulated camera, its session started as "Camera On" does.
struct Station {
    explicit Station(camera::SimulatedCameraOptions options = {})
        : app(dialogs, clock, {}, nullptr, make(options)) {
        ui::Form2& f2 = app.form2();
        f2.Combo2.SetText("08");
        f2.Command10.Click();
        EXPECT_TRUE(f2.Option1.Value()) << f2.Text2.Text();
    }

    // Sets the body's exposure, style and shift through the component.
    void setBody(std::int32_t av = kAv, std::int32_t tv = kTv, std::int32_t iso = kIso) {
        // A body without picture styles, or one that fails to answer, is left wholly untouched,
        // exposure and ISO included.
        if (!cam->HasPictureStyle().value_or(false)) return;
        ASSERT_TRUE(cam->SetExposure(2, av, tv));
        ASSERT_TRUE(cam->SetSettingIndex(camera::kIso, iso));
        // OpeningShowsEveryValueOfTheBody expects these numbers back in Cont, Sharp, Sat and Tone,
        // and the shift of 3 and -2 in the two sliders, so both places have to change together.
        // The four style values differ from one another, so two fields that are mixed up show.
        std::int32_t contrast = 2, sharpness = 6, saturation = -1, tone = 3;
        ASSERT_TRUE(cam->SetPictureStyle(true, kStyle, contrast, sharpness, saturation, true, tone,
                                         true, 0, false, 0, false));
        ASSERT_TRUE(cam->SetWbShift(true, 3, -2));
    }

    // "Save/Get Camera Parameters".
    ui::Form5& open() {
        app.form2().Command20.Click();
        return app.form5();
    }

    // Has the settings read again before asking for the index. Without an answer the result is -1,
    // which equals none of the expected indexes. Both requests are recorded like any other, so a
    // test that compares calls() has to do so before using this.
    std::int32_t bodyIndex(std::int32_t id) {
        EXPECT_TRUE(cam->ReadSettings());
        return cam->GetSettingIndex(id).value_or(-1);
    }

    std::string status() { return app.form2().Text2.Text(); }

    std::unique_ptr<camera::Camera> make(camera::SimulatedCameraOptions options) {
        auto c = std::make_unique<camera::SimulatedCamera>(options);
        // The caller gets ownership of the camera; cam is a plain pointer kept so that the tests
        // can steer the same object and read its recorded calls. It is valid only while the
        // program holds the camera.
        cam = c.get();
        return c;
    }

    core::ScriptedDialogs dialogs;
    core::TestClock clock;
    // Has to stand before app. Members are set up in the order they are declared, and building app
    // calls make(), which fills cam; declared after app, cam would be set back to nullptr
    // afterwards. dialogs and clock come first for a like reason: app is built with them and is
    // destroyed before them.
    camera::SimulatedCamera* cam = nullptr;
    app::App app;
};

class Form5Test : public ::testing::Test {
  protected:
    // The body gets its values before the window opens, because opening reads them. The calls made
    // up to then are cleared last, so a test's list of calls begins with its own first action.
    Form5Test() {
        s.setBody();
        f5 = &s.open();
        s.cam->clearCalls();
    }
    Station s;
    ui::Form5* f5 = nullptr;
    TempDir dir;
};

TEST_F(Form5Test, OpeningShowsEveryValueOfTheBody) {
    EXPECT_TRUE(f5->isVisible());
    EXPECT_EQ(f5->windowTitle().toStdString(), "Gyra Save Camera Parameters");
    EXPECT_EQ(f5->ComboAV.Text(), "5.6");
    EXPECT_EQ(f5->ComboTv.Text(), "1/60");
    EXPECT_EQ(f5->ComboISO.Text(), "250");
    EXPECT_EQ(f5->listStyle.Text(), "Monochrome");
    EXPECT_EQ(f5->Text4.Text(), "Monochrome");
    EXPECT_EQ(f5->Text5.Text(), "True");
    EXPECT_EQ(f5->Cont.Text(), "2");
    EXPECT_EQ(f5->Sharp.Text(), "6");
    EXPECT_EQ(f5->Sat.Text(), "-1");
    EXPECT_EQ(f5->Tone.Text(), "3");
    EXPECT_EQ(f5->Slider1.Value(), 3);
    EXPECT_EQ(f5->Slider2.Value(), -2);
    // Text3 is a mark that all values are being read: while it holds "WAIT7", "Set Av / Tv" sends
    // nothing, as a case further down shows. Left filled after a read it would keep blocking, so
    // several tests check that it is empty and hidden again.
    EXPECT_TRUE(f5->Text3.isHidden());
    EXPECT_EQ(f5->Text3.Text(), "");
    EXPECT_TRUE(s.dialogs.messages().empty());
}

TEST_F(Form5Test, ListsAndButtonsAreAsDesigned) {
    // count is one more than the highest index of a list: the 38 apertures are indexes 0 to 37,
    // the range named in the message about a corrupt file, and the 60 times end at 59.
    const struct {
        const ui::ListField& list;
        int count;
        const char* first;
        const char* last;
    } lists[] = {
        {f5->ComboISO, 21, "-", "3200"},   {f5->ComboAV, 38, "-", "64"},
        {f5->ComboTv, 60, "-", "1/16000"}, {f5->listStyle, 13, "Standard", "None"},
        {f5->Cont, 9, "-4", "4"},          {f5->Sharp, 7, "1", "7"},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.list.objectName().toStdString());
        EXPECT_EQ(l.list.ListCount(), l.count);
        EXPECT_EQ(l.list.List(0), l.first);
        EXPECT_EQ(l.list.List(l.count - 1), l.last);
    }
    EXPECT_EQ(f5->ComboTv.List(12), "3'2");
    EXPECT_EQ(f5->ComboAV.List(21), "10");
    const std::vector<std::string> captions = {"Get Av",
                                               "Get Tv",
                                               "Get ISO",
                                               "Get Av/Tv/ISO",
                                               "Get Camera Settings",
                                               "Set Av / Tv",
                                               "Set ISO",
                                               "Darker",
                                               "Lighter",
                                               "Test Shot",
                                               "Hist.",
                                               "Save Parameters ",
                                               "Load Parameters Iinto Camera",
                                               "Select Drive/Folder"};
    for (std::size_t i = 0; i < captions.size(); ++i) {
        // captions counts from 0 and the buttons from 1, so captions[0] belongs to Command1. A
        // missing button ends the test on the next line, before the pointer is used.
        const auto* b = f5->findChild<ui::ButtonField*>(QString("Command%1").arg(i + 1));
        ASSERT_NE(b, nullptr) << i + 1;
        EXPECT_EQ(b->Caption(), captions[i]);
    }
}

// What each action asks of the camera, in order: reading selects aperture and
// time without sending them back, the ISO selection sends its index back, and
// "Get Av" / "Get Tv" alone run "Set Av / Tv" in full.
TEST_F(Form5Test, EachActionSendsExactlyTheseCalls) {
    // In the expected calls 22 is the aperture, 23 the shutter time and 21 the ISO, as "Get Av",
    // "Get Tv" and "Get ISO" show. With the body from setBody(), SetExposure(2, 16, 35) sends
    // f/5.6 and 1/60 back; choosing "8.0" changes 16 to 19, its place in the list. The ISO goes
    // out before the exposure.
    const struct {
        const char* what;
        std::function<void(ui::Form5&)> act;
        Calls calls;
        // The same word is put into the status line before each action, so this default means that
        // the action reported nothing.
        const char* status = "Status";  // the status line after the action
    } cases[] = {
        {"Get Av/Tv/ISO",
         [](ui::Form5& f) { f.Command4.Click(); },
         {"ReadSettings", "HasPictureStyle", "OfferedSettings", "GetSettingIndex(22)",
          "GetSettingIndex(23)", "GetSettingIndex(21)", "SetSettingIndex(21, 9)",
          "GetStyleValue(1)", "GetStyleValue(0)", "GetStyleValue(2)", "GetStyleValue(3)",
          "GetStyleValue(4)", "GetStyleValue(6)", "GetWbShift(1)", "GetWbShift(2)"}},
        {"Get Av",
         [](ui::Form5& f) { f.Command1.Click(); },
         {"ReadSettings", "GetSettingIndex(22)", "ReadSettings", "HasPictureStyle",
          "SetSettingIndex(21, 9)", "SetExposure(2, 16, 35)"}},
        {"Get Tv",
         [](ui::Form5& f) { f.Command2.Click(); },
         {"ReadSettings", "GetSettingIndex(23)", "ReadSettings", "HasPictureStyle",
          "SetSettingIndex(21, 9)", "SetExposure(2, 16, 35)"}},
        {"Get ISO",
         [](ui::Form5& f) { f.Command3.Click(); },
         {"ReadSettings", "GetSettingIndex(21)", "SetSettingIndex(21, 9)"}},
        {"Set ISO", [](ui::Form5& f) { f.Command7.Click(); }, {"SetSettingIndex(21, 9)"}},
        {"choosing f/8",
         [](ui::Form5& f) { f.ComboAV.SetFieldValue("8.0"); },
         {"ReadSettings", "HasPictureStyle", "SetSettingIndex(21, 9)", "SetExposure(2, 19, 35)"}},
        {"Set Av / Tv while all values are read",
         [](ui::Form5& f) {
             f.Text3.SetText("WAIT7");
             f.Command6.Click();
             f.Text3.SetText("");
         },
         {}},
        {"sharpness 0 is sent as 4",
         [](ui::Form5& f) {
             // Setting the sharpness with SetText() sends nothing by itself, as the single
             // expected call shows. The contrast change then sends the whole style, with 4 in the
             // place of the 0.
             f.Sharp.SetText("0");
             f.Cont.SetFieldValue("1");
         },
         {"SetPictureStyle(true, 5, 1, 4, -1, true, 3, true, 0, false, 0, false)"}},
        {"the saturation switch",
         [](ui::Form5& f) { f.Check1.click(); },
         {"SetPictureStyle(true, 5, 2, 6, -1, false, 3, true, 0, false, 0, false)"}},
        {"the amber / blue slider",
         [](ui::Form5& f) { f.Slider1.SetFieldValue("-4"); },
         {"SetWbShift(true, -4, -2)"}},
        // "-" at the top of a list is no camera value: nothing is sent.
        {"choosing \"-\" for the ISO",
         [](ui::Form5& f) { f.ComboISO.SetFieldValue("-"); },
         {},
         "Set ISO: nothing was sent, the ISO shows no value"},
        {"choosing \"-\" for the aperture",
         [](ui::Form5& f) { f.ComboAV.SetFieldValue("-"); },
         {"ReadSettings", "HasPictureStyle"},
         "Set Av / Tv: nothing was sent, the aperture shows no value"},
        {"choosing \"-\" for the shutter time",
         [](ui::Form5& f) { f.ComboTv.SetFieldValue("-"); },
         {"ReadSettings", "HasPictureStyle"},
         "Set Av / Tv: nothing was sent, the shutter time shows no value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Earlier cases leave other values in the body and the window. setBody() restores the
        // body, GetAvTvIso() brings the window in line with it, and only then are the calls
        // cleared, since both steps make calls of their own.
        s.setBody();
        f5->GetAvTvIso();
        s.cam->clearCalls();
        s.app.form2().Text2.SetText("Status");
        c.act(*f5);
        EXPECT_EQ(s.cam->calls(), c.calls);
        EXPECT_EQ(s.status(), c.status);
        EXPECT_TRUE(f5->Text3.isHidden());
        EXPECT_EQ(f5->Text3.Text(), "");
    }
    EXPECT_TRUE(s.dialogs.messages().empty());
}

TEST(Form5NoStyles, ACameraWithoutPictureStylesShowsNoneAndSendsNothing) {
    camera::SimulatedCameraOptions o;
    o.eos.pictureStyle = false;
    Station s(o);
    ui::Form5& f5 = s.open();
    EXPECT_EQ(f5.Text5.Text(), "False");
    EXPECT_EQ(f5.listStyle.Text(), "None");
    EXPECT_EQ(f5.Text4.Text(), "None");
    EXPECT_EQ(f5.ComboAV.Text(), "Av");
    EXPECT_EQ(f5.ComboTv.Text(), "Tv");
    EXPECT_EQ(f5.ComboISO.Text(), "ISO");
    // What the body lacks cannot be touched, and says why.
    for (QWidget* w : std::initializer_list<QWidget*>{&f5.listStyle, &f5.Cont, &f5.Sharp, &f5.Sat,
                                                      &f5.Tone, &f5.Check1, &f5.Slider1}) {
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        // rfind() with a start of 0 can match only at the very beginning, so this asks whether the
        // tip starts with these words.
        EXPECT_EQ(w->toolTip().toStdString().rfind("The camera does not offer", 0), 0u)
            << w->objectName().toStdString();
    }
    s.cam->clearCalls();
    f5.Command6.Click();
    // "Set Av / Tv" stops once the camera has said that it has no picture styles; neither ISO nor
    // exposure goes out.
    EXPECT_EQ(s.cam->calls(), (Calls{"ReadSettings", "HasPictureStyle"}));
}

TEST_F(Form5Test, DarkerAndLighterStepTheTimeThenTakeATestShot) {
    // A higher index is a shorter time: 35 is "1/60", 40 is "1/200" and 59, the last, "1/16000".
    // "Darker" thus moves up the list and is refused at 59, while "Lighter" moves down and is
    // refused at 2, "30'".
    const struct {
        const char* what;
        std::int32_t from;
        ui::ButtonField ui::Form5::*button;
        const char* shown;
        const char* refusal;  // null: sent
    } cases[] = {
        {"darker", kTv, &ui::Form5::Command8, "1/80", nullptr},
        {"lighter", kTv, &ui::Form5::Command9, "1/50", nullptr},
        {"darker from the shortest time", 59, &ui::Form5::Command8, "1/16000",
         "Darker: nothing was sent, 1/16000 is the shortest time"},
        // Never into "Bulb": a test shot on it would not end by itself.
        {"lighter from the longest time", 2, &ui::Form5::Command9, "30'",
         "Lighter: nothing was sent, 30' is the longest time a test shot ends by itself "
         "(\"Bulb\" would stay open)"},
    };
    ui::Form2& f2 = s.app.form2();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s.setBody(kAv, c.from);
        f5->GetAvTvIso();
        s.cam->clearCalls();
        s.dialogs.clear();
        // A step that is sent turns test shot mode on, so it is set back before each case;
        // otherwise a refused step could not show that it left the mode alone.
        f2.Check7.SetValue(0);
        f2.Text2.SetText("Status");
        (f5->*c.button).Click();
        EXPECT_EQ(f5->ComboTv.Text(), c.shown);
        if (!c.refusal) {
            EXPECT_EQ(
                s.cam->calls(),
                (Calls{"ReadSettings", "HasPictureStyle", "SetSettingIndex(21, 9)",
                       "SetExposure(2, 16, " + std::to_string(f5->ComboTv.ListIndex()) + ")"}));
            // The main window's "Test Shot": test shot mode, then START, which
            // refuses here because no storage is chosen.
            EXPECT_EQ(f2.Check7.Value(), 1);
            EXPECT_EQ(s.dialogs.messages(),
                      (Calls{"Choose Auto Save and/or CF Card to save your images"}));
            EXPECT_EQ(s.dialogs.beeps(), 0);
        } else {
            // A refused step leaves the camera, the test shot mode and the shown time as they were
            // and opens no message box; the operator gets one beep and a reason in the status
            // line.
            EXPECT_TRUE(s.cam->calls().empty());
            EXPECT_EQ(f2.Check7.Value(), 0);
            EXPECT_TRUE(s.dialogs.messages().empty());
            EXPECT_EQ(s.dialogs.beeps(), 1);
            EXPECT_EQ(s.status(), c.refusal);
        }
    }
}

TEST_F(Form5Test, HistRequiresAHistogramTypeAndDisplay) {
    ui::Form2& f2 = s.app.form2();
    int shown = 0;
    f5->onHistogram = [&] { ++shown; };
    f2.Check12.SetValue(1);
    f5->Command11.Click();  // the main window's start-up chose "lum" and "Bars"
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(f2.Check12.Value(), 1);
    // "Type" is not an item of the list, so no histogram type is chosen any more and the second
    // click must not reach the callback.
    f2.Combo6.SetText("Type");
    f5->Command11.Click();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(f2.Check12.Value(), 0);
    EXPECT_EQ(s.dialogs.messages(), (Calls{"You must choose a Histogram Type and Display"}));
}

// "Hist." shows the histogram of the main window's picture for this window;
// the histogram window's "Lighter" and "Darker" are this window's.
TEST_F(Form5Test, HistShowsTheHistogramAndItsTimeStepsAreThisWindows) {
    ui::Form2& f2 = s.app.form2();
    f2.Text7.SetText(dir.path().string());
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(qRgb(200, 100, 50));
    f2.Image1.SetPicture(picture);
    f5->Command11.Click();
    ASSERT_TRUE(s.app.hasHistogramWindow());
    ui::frmHistogram& h = s.app.histogramWindow();
    EXPECT_EQ(h.OwnerName(), "Form5");
    EXPECT_EQ(h.lblTotalPixels.Caption(), "Total pixels: 24");
    EXPECT_TRUE(fs::exists(dir.path() / "Dump3.bmp"));
    s.setBody(kAv, kTv);
    f5->GetAvTvIso();
    h.cmdDarker.Click();
    EXPECT_EQ(f5->ComboTv.Text(), "1/80");
    h.cmdLighter.Click();
    EXPECT_EQ(f5->ComboTv.Text(), "1/60");
}

TEST_F(Form5Test, SavingWritesTheNamedFileIntoTheChosenFolder) {
    // "Select Drive/Folder": the folder the box was left in, filter as written.
    s.dialogs.queueFile((dir.path() / "anything.cam").string());
    // Only the folder of the picked file is used; no file "anything.cam" exists there.
    f5->Command14.Click();
    ASSERT_EQ(s.dialogs.fileDialogs().size(), 1u);
    EXPECT_EQ(s.dialogs.fileDialogs()[0].filters,
              (std::vector<core::FileFilter>{{"Camera Files (*.cam)", "*.cam"},
                                             {"All Files (*.*)", " *.*"}}));
    // The window shows the resolved path, so the expected one is resolved too; a temporary folder
    // reached through a symbolic link would not compare equal otherwise.
    const std::string folder = fs::weakly_canonical(dir.path()).string();
    EXPECT_EQ(f5->Text1.Text(), folder);
    EXPECT_EQ(f5->File1.Path(), folder);

    f5->Text2.SetText("Shoe");
    f5->Command12.Click();
    EXPECT_EQ(s.cam->calls(),
              (Calls{"ReadSettings", "SaveParameters(\"" + folder + "/Shoe.cam\")"}));
    EXPECT_TRUE(fs::exists(dir.path() / "Shoe.cam"));
    EXPECT_TRUE(f5->File1.Select("Shoe.cam"));

    // Saved again under the same name: replaced whole, nothing left beside it.
    s.setBody(19);
    f5->Command12.Click();
    std::string text, error;
    ASSERT_TRUE(core::ReadWholeFile(dir.path() / "Shoe.cam", &text, &error)) << error;
    // The newlines on both sides make this match a whole line. The first save was made with
    // aperture 16, so 19 proves that the second one replaced it.
    EXPECT_NE(text.find("\naperture = 19\n"), std::string::npos) << text;
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1);
    EXPECT_TRUE(s.dialogs.messages().empty());
}

TEST_F(Form5Test, WhatCannotBeSavedOrLoadedIsRefusedWithAMessage) {
    const struct {
        const char* folder;  // nullptr: none chosen
        const char* name;
        const char* message;
    } cases[] = {
        {nullptr, "Shoe", "Select a Drive/Folder"},
        {"", "File Name", "Create a File Name"},
        {"", "   ", "Create a File Name"},
        {"", "../Shoe", "Enter a file name without \"/\", \"\\\" or \"..\""},
        {"", "sub/Shoe", "Enter a file name without \"/\", \"\\\" or \"..\""},
        {"", "sub\\Shoe", "Enter a file name without \"/\", \"\\\" or \"..\""},
        {"", "..", "Enter a file name without \"/\", \"\\\" or \"..\""},
    };
    // The target is a folder inside the temporary one, so a file written for "../Shoe" would land
    // where the recursive count below still finds it.
    const fs::path inner = dir.path() / "inner";
    fs::create_directory(inner);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // "Drive/Folder" is the text the field starts with and counts as no folder chosen, just as
        // the name "File Name" counts as no name.
        f5->Text1.SetText(c.folder ? inner.string() : "Drive/Folder");
        f5->Dir1.SetPath(inner.string());
        f5->Text2.SetText(c.name);
        s.dialogs.clear();
        s.cam->clearCalls();
        f5->Command12.Click();
        EXPECT_EQ(s.dialogs.messages(), (Calls{c.message}));
        EXPECT_TRUE(s.cam->calls().empty());
    }
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::recursive_directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1);  // the folder itself

    s.dialogs.clear();
    f5->Command13.Click();  // no file selected
    EXPECT_EQ(s.dialogs.messages(), (Calls{"Select a File"}));
    EXPECT_TRUE(s.cam->calls().empty());
}

TEST_F(Form5Test, ACorruptFileLeavesTheCameraAsItWasAndNamesTheLine) {
    std::ofstream(dir.path() / "Bad.cam")
        << "# KORVA camera parameters\nformat = 1\niso = 5\naperture = 99\n";
    f5->Dir1.SetPath(dir.path().string());
    ASSERT_TRUE(f5->File1.Select("Bad.cam"));
    f5->Command13.Click();
    EXPECT_NE(s.status().find("Load Parameters: LoadParameters failed:"), std::string::npos)
        << s.status();
    EXPECT_NE(s.status().find("line 4: aperture 99 is outside 0 to 37"), std::string::npos)
        << s.status();
    EXPECT_TRUE(f5->Text3.isHidden());
    EXPECT_EQ(s.bodyIndex(camera::kIso), kIso);
    EXPECT_EQ(s.bodyIndex(camera::kAperture), kAv);
    EXPECT_EQ(f5->ComboISO.Text(), "250");
}

TEST(Form5Files, ParametersSavedFromOneCameraLoadIntoAnother) {
    TempDir dir;
    {
        // The first program is gone at the end of this block, so only the file is passed on. Its
        // aperture index 22 differs from the "8.0" that the second body has of its own, so the
        // "11" read at the end shows that the load took effect.
        Station first;
        first.setBody(22, 40, 13);  // f/11, 1/200, ISO 640
        ui::Form5& f5 = first.open();
        f5.Text1.SetText(dir.path().string());
        f5.Dir1.SetPath(dir.path().string());
        f5.Text2.SetText("Studio1");
        f5.Command12.Click();
        ASSERT_TRUE(fs::exists(dir.path() / "Studio1.cam")) << first.status();
    }
    Station second;
    ui::Form5& f5 = second.open();
    EXPECT_EQ(f5.ComboAV.Text(), "8.0");  // the second body's own
    f5.Dir1.SetPath(dir.path().string());
    ASSERT_TRUE(f5.File1.Select("Studio1.cam"));
    f5.Command13.Click();
    EXPECT_EQ(f5.ComboAV.Text(), "11");
    EXPECT_EQ(f5.ComboTv.Text(), "1/200");
    EXPECT_EQ(f5.ComboISO.Text(), "640");
    EXPECT_EQ(f5.listStyle.Text(), "Monochrome");
    EXPECT_EQ(f5.Sharp.Text(), "6");
    EXPECT_EQ(f5.Slider2.Value(), -2);
    EXPECT_TRUE(second.dialogs.messages().empty()) << second.status();
}

TEST_F(Form5Test, AFailingCameraLeavesTheWindowUsableAndSaysWhy) {
    s.cam->SetAnswering(false);
    const struct {
        const char* what;
        std::function<void(ui::Form5&)> act;
        const char* status;
    } cases[] = {
        {"read all", [](ui::Form5& f) { f.Command4.Click(); },
         "Get Av/Tv/ISO: ReadSettings failed: The camera did not answer"},
        {"set ISO", [](ui::Form5& f) { f.Command7.Click(); },
         "Set ISO: SetSettingIndex failed: The camera did not answer"},
        {"style", [](ui::Form5& f) { f.Cont.SetFieldValue("1"); },
         "Picture style: SetPictureStyle failed: The camera did not answer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.act(*f5);
        EXPECT_EQ(s.status(), c.status);
        // The mark for a running read has to go on the failing path too, or "Set Av / Tv" would
        // stay blocked after one lost answer.
        EXPECT_TRUE(f5->Text3.isHidden());
        EXPECT_EQ(f5->Text3.Text(), "");
    }
    EXPECT_TRUE(s.dialogs.messages().empty());
    s.cam->SetAnswering(true);
    s.setBody(19);
    f5->Command5.Click();  // "Get Camera Settings"
    EXPECT_EQ(f5->ComboAV.Text(), "8.0");
}

TEST(Form5Opening, TheValueNoticeLoadsTheWindowHiddenAndRefreshesItWhenShown) {
    Station s;
    ASSERT_FALSE(s.app.hasForm5());
    ASSERT_TRUE(s.cam->ChangeOnBody(camera::kAperture, 10));  // f/2.8 turned on the body
    // The notice reaches the window through the event loop, so the test runs events until the
    // window exists or the limit is reached. ASSERT stops here on a time-out, as the next lines
    // are about a window that the notice itself has loaded.
    ASSERT_TRUE(test::RunEventsUntil([&] { return s.app.hasForm5(); }, 5));
    ui::Form5& f5 = s.app.form5();
    EXPECT_FALSE(f5.isVisible());
    EXPECT_EQ(f5.ComboAV.Text(), "2.8");

    s.open();
    ASSERT_TRUE(s.cam->ChangeOnBody(camera::kAperture, 12));
    EXPECT_TRUE(test::RunEventsUntil([&] { return f5.ComboAV.Text() == "3.5"; }, 5));
    EXPECT_EQ(s.app.form2().Text45.Text(), "12");

    // Closing unloads it: the next opening starts from the designed values.
    f5.Text1.SetText(s.app.form2().Text7.Text());
    f5.close();
    EXPECT_FALSE(s.app.hasForm5());
    s.open();
    EXPECT_TRUE(s.app.hasForm5());
    // Text1 was changed before closing, so the prompt shows that the window began anew; the
    // aperture is "3.5" because opening reads the body, which kept its value.
    EXPECT_EQ(f5.Text1.Text(), "Drive/Folder");
    EXPECT_EQ(f5.ComboAV.Text(), "3.5");
}

TEST(Form5Opening, WithoutACameraTheWindowDoesNotOpen) {
    core::ScriptedDialogs dialogs;
    core::TestClock clock;
    app::App app(dialogs, clock);  // no body attached
    app.form2().Combo2.SetText("08");
    app.form2().Command20.Click();
    // hasForm5() is also true for a window that is loaded but hidden, as in the test above, so
    // false means that none was loaded at all.
    EXPECT_FALSE(app.hasForm5());
    EXPECT_EQ(dialogs.messages(),
              (Calls{"Camera is disconnected, power off, low battery or timed out"}));
}

}  // namespace
}  // namespace korva
