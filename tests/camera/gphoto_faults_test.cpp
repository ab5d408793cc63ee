// The libgphoto2 backend when the body misbehaves: the PTP/IP emulator
// refuses the connection, fills its card, takes no picture, answers late,
// answers "busy", never completes a capture or vanishes. Each case ends with
// a clear status text within its bound, and the pictures already stored stay
// whole.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>

#include "camera/run_record.h"
#include "camera/studio_stamp.h"
#include "camera_rigs.h"
#include "camera_spy.h"
#include "imaging/jpeg_file.h"
#include "support/studio.h"
#include "ui/camera/frm_live.h"
#include "ui/sequence/form1.h"

namespace korva {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNoCamera = "Camera is disconnected, power off, low battery or timed out";
constexpr std::uint16_t kRemoteRelease = 0x910F;

class GphotoFaults : public ::testing::Test {
  protected:
    ~GphotoFaults() override {
        fs::current_path(startFolder);
        studio_.reset();
        emulator.reset();
    }

    void start(ptpip::EmulatorOptions eo = {},
               const std::function<void(camera::GphotoOptions&)>& tune = nullptr) {
        eo.stage = [this] {
            const Studio* st = studioSeen.load();
            return st ? st->sim.stage().angleDeg : 0.0;
        };
        emulator = std::make_unique<ptpip::Emulator>(eo);
        std::string error;
        ASSERT_TRUE(emulator->Start(&error)) << error;
        camera::GphotoOptions o = test::QuickGphoto(emulator->PortPath());
        if (tune) tune(o);
        auto owned = std::make_unique<camera::GphotoCamera>(o);
        camera = owned.get();
        studio_ = std::make_unique<Studio>(FastBoard(), std::move(owned));
        studioSeen = studio_.get();
        pictures = studio_->folder.path() / "pictures";
        fs::create_directory(pictures);
    }

    Studio& s() { return *studio_; }
    ui::Form2& f2() { return studio_->app.form2(); }

    void setUpRun(const char* shots) {
        s().connect();
        ASSERT_EQ(f2().Text1.Text(), "Gyra Found");
        f2().Combo2.SetText(shots);
        f2().Combo3.SetText("360");
        f2().Combo5.SetText("Gyra-A");
        f2().Check3.SetValue(1);
        f2().Check26.SetValue(1);  // not shown: the pictures stay as the camera wrote them
        f2().Text5.SetText("Vase");
        f2().Dir1.SetPath(pictures.string());
    }

    bool runToTheEnd(double seconds) {
        f2().Text21.SetText("Start");
        s().app.form1().Command5_Click();
        return test::RunEventsUntil([&] { return f2().Text21.Text() == "Done"; }, seconds);
    }

    // The stored picture with its studio stamp, or false for a missing or broken file.
    bool whole(const char* name) {
        std::optional<std::string> comment;
        return imaging::ReadJpegComment((pictures / name).string(), comment) && comment &&
               camera::ParseStudioStamp(*comment);
    }

    // The pictures in the folder; the run's record beside them is not one,
    // nor the hidden folder of their previews.
    std::vector<std::string> storedFiles() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(pictures))
            if (!e.path().filename().string().ends_with(".run.json") &&
                !e.path().filename().string().starts_with("."))
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    const fs::path startFolder = fs::current_path();
    std::unique_ptr<ptpip::Emulator> emulator;  // outlives the camera
    std::atomic<const Studio*> studioSeen{nullptr};
    std::unique_ptr<Studio> studio_;
    camera::GphotoCamera* camera = nullptr;
    fs::path pictures;
};

// ---- At "Camera On"

TEST_F(GphotoFaults, ARefusedConnectionLeavesNoCameraAndSaysWhy) {
    ptpip::EmulatorOptions eo;
    start(eo);
    ptpip::Faults f;
    f.refuse = true;
    emulator->SetFaults(f);
    f2().Combo2.SetText("08");
    QElapsedTimer t;
    t.start();
    f2().Command10.Click();
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_TRUE(f2().Option2.Value());
    EXPECT_EQ(f2().Text2.Text(), "No Camera");
    ASSERT_EQ(s().dialogs.messages().size(), 1u);
    EXPECT_EQ(s().dialogs.messages()[0], std::string(kNoCamera) +
                                             "\nInitCamera: Unable to connect to the camera at " +
                                             emulator->PortPath() + ": Unspecified error");
}

// A busy body on a slow link: every operation is answered 350 ms late.
// Connecting then takes longer in all than the connect bound, but the body
// never goes quiet for long, so "Camera On" succeeds.
TEST_F(GphotoFaults, ABodyThatAnswersEveryOperationLateStillConnects) {
    start({}, [](camera::GphotoOptions& o) { o.openSeconds = 5; });
    ptpip::Faults slow;
    slow.slowMs = 350;  // every operation
    emulator->SetFaults(slow);
    f2().Combo2.SetText("08");
    QElapsedTimer t;
    t.start();
    f2().Command10.Click();  // "Camera On"
    RecordProperty("cameraOnMs", static_cast<int>(t.elapsed()));
    EXPECT_TRUE(f2().Option1.Value()) << f2().Text2.Text() << " after " << t.elapsed() << " ms";
    EXPECT_EQ(s().dialogs.messages(), std::vector<std::string>{});
}

TEST_F(GphotoFaults, AFullCardFailsTheMemoryCheck) {
    start();
    emulator->FillCard();
    f2().Combo2.SetText("08");
    f2().Check4.SetValue(1);  // "CF Card"
    f2().Command10.Click();
    EXPECT_TRUE(f2().Option2.Value());
    EXPECT_EQ(f2().Text2.Text(), "No Memory Card");
    EXPECT_EQ(f2().Text27.Text(), "0");
    EXPECT_EQ(s().dialogs.messages(),
              (std::vector<std::string>{
                  "Memory card in camera is not installed or has insufficient memory"}));
}

// A plain body keeps each capture in its own memory, which holds 32 pictures
// and then refuses the release, as real ones do. Each picture is deleted
// from it once stored on the computer, so 300 shots in a row go through.
TEST_F(GphotoFaults, APlainBodysMemoryIsEmptiedAsItsPicturesAreStored) {
    ptpip::EmulatorOptions eo;
    eo.flavour = ptpip::Flavour::Generic;
    eo.shotsLeft = 32;
    eo.pictureWidth = 160;
    eo.pictureHeight = 120;
    eo.exposureMs = 5;
    start(eo);
    setUpRun("80");
    std::size_t stored = 0;
    for (const char* shots : {"80", "80", "80", "48", "12"}) {
        SCOPED_TRACE(shots);
        f2().Combo2.SetText(shots);
        ASSERT_TRUE(runToTheEnd(300)) << f2().Text2.Text();
        stored += static_cast<std::size_t>(std::stoi(shots));
        ASSERT_EQ(storedFiles().size(), stored) << f2().Text2.Text();
        EXPECT_EQ(emulator->FilesOnCard(), 0);
    }
    EXPECT_EQ(emulator->Pictures(), 300);
    EXPECT_TRUE(whole("Vase0001.jpg"));
}

// ---- During a run: the fault starts once the second picture is stored

struct RunFault {
    const char* name;
    bool onCard;          // pictures kept on the card ("CF Card")
    double boundSeconds;  // the camera's bounds: ordinary calls, and release to picture
    std::function<void(ptpip::Emulator&)> arm;
    const char* status;  // the status line starts so
    double endsWithin;   // seconds from the fault to the end of the run
    bool bodyGone;       // afterwards the camera is given up
    // Or so: a body gone between shots is found by whichever call reaches it
    // first, the release or the worker's wait for the body's events.
    const char* orStatus = nullptr;
};

bool startsAsExpected(const std::string& status, const RunFault& c) {
    return status.rfind(c.status, 0) == 0 || (c.orStatus && status.rfind(c.orStatus, 0) == 0);
}

void PrintTo(const RunFault& c, std::ostream* os) {
    *os << c.name;
}

ptpip::Faults with(const std::function<void(ptpip::Faults&)>& change) {
    ptpip::Faults f;
    change(f);
    return f;
}

class RunFaults : public GphotoFaults, public ::testing::WithParamInterface<RunFault> {};

TEST_P(RunFaults, TheRunEndsWithAClearStatusAndKeepsEveryStoredPicture) {
    const RunFault& c = GetParam();
    start({}, [&](camera::GphotoOptions& o) {
        o.callSeconds = std::min(o.callSeconds, c.boundSeconds);
        o.captureSeconds = std::min(o.captureSeconds, c.boundSeconds);
    });
    setUpRun("04");
    f2().Check4.SetValue(c.onCard ? 1 : 0);
    int announced = 0;
    QElapsedTimer sinceFault;
    QObject::connect(camera, &camera::Camera::OnRemoteEvent, camera, [&](int event, int, int, int) {
        if (event == 8 && ++announced == 2) {
            c.arm(*emulator);
            sinceFault.start();
        }
    });
    ASSERT_TRUE(runToTheEnd(60)) << f2().Text2.Text();
    RecordProperty("statusLine", f2().Text2.Text());
    ASSERT_TRUE(sinceFault.isValid());
    EXPECT_LT(sinceFault.elapsed(), c.endsWithin * 1000) << f2().Text2.Text();
    EXPECT_TRUE(startsAsExpected(f2().Text2.Text(), c)) << f2().Text2.Text();
    EXPECT_EQ(storedFiles(), (std::vector<std::string>{"Vase0001.jpg", "Vase0002.jpg"}));
    EXPECT_TRUE(whole("Vase0001.jpg"));
    EXPECT_TRUE(whole("Vase0002.jpg"));
    EXPECT_EQ(f2().Text6.Text(), "3");  // the number stays for the picture not taken
    // The record says what happened: a body given up is lost; one still
    // connected took no picture.
    std::string error;
    const std::optional<camera::rec::RunRecord> record =
        camera::rec::ReadRecord(camera::rec::RecordPath(pictures, "Vase"), &error);
    ASSERT_TRUE(record) << error;
    EXPECT_EQ(record->howItEnded, c.bodyGone ? camera::rec::kCameraLost : camera::rec::kNoPicture);
    if (c.bodyGone) {
        // The session is over, as after "Camera Off", so the next START connects again.
        EXPECT_TRUE(test::RunEventsUntil([&] { return f2().Option2.Value(); }, 5));
        EXPECT_FALSE(f2().Option1.Value());
        EXPECT_TRUE(startsAsExpected(f2().Text2.Text(), c)) << "status kept: " << f2().Text2.Text();
        EXPECT_FALSE(camera->GetShotsLeft());
    } else {
        EXPECT_TRUE(f2().Option1.Value());
        const camera::CamResult<std::int32_t> after = camera->GetShotsLeft();
        EXPECT_TRUE(after) << after.error().message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RunFaults,
    ::testing::Values(
        RunFault{"CardFills", true, 5, [](ptpip::Emulator& e) { e.FillCard(); },
                 "Camera did not fire: Unable to capture image: the memory card is full", 3, false},
        RunFault{"NoPictureAfterTheRelease", false, 5,
                 [](ptpip::Emulator& e) {
                     e.SetFaults(with([](ptpip::Faults& f) { f.noPicture = true; }));
                 },
                 "Camera did not fire: The camera took no picture within 5 s of the release", 8,
                 false},
        RunFault{"AnswersLaterThanLibgphoto2Waits", false, 5,
                 [](ptpip::Emulator& e) {
                     e.SetFaults(with([](ptpip::Faults& f) {
                         f.slowOperation = kRemoteRelease;
                         f.slowMs = 3500;
                     }));
                 },
                 "Camera did not fire: Unable to capture image: ", 6, true},
        RunFault{"AnswersLaterThanTheWatchdogWaits", false, 0.5,
                 [](ptpip::Emulator& e) {
                     e.SetFaults(with([](ptpip::Faults& f) {
                         f.slowOperation = kRemoteRelease;
                         f.slowMs = 2200;  // within libgphoto2's own 2.5 s
                     }));
                 },
                 "Camera did not fire: The camera did not answer ReleaseShutter within ", 9, true},
        RunFault{"Vanishes", false, 5, [](ptpip::Emulator& e) { e.Vanish(); },
                 "Camera did not fire: Unable to capture image: ", 5, true,
                 "The camera stopped answering: "}),
    [](const ::testing::TestParamInfo<RunFault>& info) { return info.param.name; });

// A body switched off ends the session wherever it is found gone: by the
// release of a run, or between operations. Switched on again, the next START
// connects to it and the run goes on from the number it stopped at.
TEST_F(GphotoFaults, ABodyThatVanishedIsConnectedAgainByTheNextStart) {
    const struct {
        const char* when;
        bool duringRun;
        const char* status;
        const char* firstOfNextRun;
    } cases[] = {
        {"during a run", true, "Camera did not fire: Unable to capture image: ", "Vase0003.jpg"},
        {"between operations", false, "The camera stopped answering: ", "Vase0001.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        start();
        setUpRun("02");
        int announced = 0;  // lives as long as the camera it counts for
        if (c.duringRun) {
            QObject::connect(camera, &camera::Camera::OnRemoteEvent, camera,
                             [&](int event, int, int, int) {
                                 if (event == 8 && ++announced == 2) emulator->Vanish();
                             });
            f2().Combo2.SetText("04");
            ASSERT_TRUE(runToTheEnd(30)) << f2().Text2.Text();
            f2().Combo2.SetText("02");
        } else {
            f2().Command10.Click();  // "Camera On"
            ASSERT_TRUE(f2().Option1.Value()) << f2().Text2.Text();
            emulator->Vanish();
        }
        ASSERT_TRUE(test::RunEventsUntil([&] { return f2().Option2.Value(); }, 5))
            << f2().Text2.Text();
        EXPECT_FALSE(f2().Option1.Value());
        EXPECT_EQ(f2().Text2.Text().rfind(c.status, 0), 0u) << f2().Text2.Text();
        EXPECT_TRUE(s().dialogs.messages().empty());

        ASSERT_TRUE(emulator->Reappear());
        ASSERT_TRUE(runToTheEnd(30)) << f2().Text2.Text();
        EXPECT_TRUE(f2().Option1.Value()) << f2().Text2.Text();
        EXPECT_TRUE(whole(c.firstOfNextRun)) << c.firstOfNextRun;
        EXPECT_EQ(f2().Text6.Text(), "101");
        EXPECT_TRUE(s().dialogs.messages().empty());
        studio_.reset();
        emulator.reset();
    }
}

// A body that vanishes as frame 15 of a 24-frame run is due leaves a run
// record that ends "camera lost" and agrees with the pictures on disk; once
// it is back, the resume makes the remaining frames under the names and at
// the angles an uninterrupted run gives them.
TEST_F(GphotoFaults, ABodyLostMidRunLeavesARecordThatTheResumeCompletes) {
    ptpip::EmulatorOptions eo;
    eo.pictureWidth = 160;
    eo.pictureHeight = 120;
    eo.exposureMs = 5;
    start(eo);
    setUpRun("24");
    int announced = 0;
    QObject::connect(camera, &camera::Camera::OnRemoteEvent, camera, [&](int event, int, int, int) {
        if (event == 8 && ++announced == 14) emulator->Vanish();
    });
    ASSERT_TRUE(runToTheEnd(120)) << f2().Text2.Text();
    ASSERT_TRUE(test::RunEventsUntil([&] { return f2().Option2.Value(); }, 5));
    const fs::path recordFile = camera::rec::RecordPath(pictures, "Vase");
    std::string error;
    std::optional<camera::rec::RunRecord> lost = camera::rec::ReadRecord(recordFile, &error);
    ASSERT_TRUE(lost) << error;
    EXPECT_EQ(lost->howItEnded, camera::rec::kCameraLost);
    ASSERT_EQ(lost->frames.size(), 14u);
    std::string why;
    EXPECT_EQ(camera::rec::FirstChangedFrame(*lost, pictures, &why), 14u) << why;
    const std::vector<std::string> files = storedFiles();
    ASSERT_EQ(files.size(), 14u);
    for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(lost->frames[i].files.at(0).name, files[i]);

    ASSERT_TRUE(emulator->Reappear());
    s().dialogs.clear();
    s().dialogs.queue(core::MsgResult::Yes);
    ASSERT_TRUE(runToTheEnd(120)) << f2().Text2.Text();
    ASSERT_FALSE(s().dialogs.shown().empty());
    EXPECT_EQ(s().dialogs.shown()[0].text, "Resume the run at frame 15 of 24?");
    std::optional<camera::rec::RunRecord> done = camera::rec::ReadRecord(recordFile, &error);
    ASSERT_TRUE(done) << error;
    EXPECT_EQ(done->howItEnded, camera::rec::kComplete);
    ASSERT_EQ(done->frames.size(), 24u);
    EXPECT_EQ(camera::rec::FirstChangedFrame(*done, pictures, &why), 24u) << why;
    ASSERT_EQ(storedFiles().size(), 24u);
    ASSERT_GT(done->stepsPerTurn, 0);
    for (int k = 1; k <= 24; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "Vase%04d.jpg", k);
        EXPECT_EQ(done->frames[static_cast<std::size_t>(k - 1)].files.at(0).name, name);
        double want = std::fmod(static_cast<double>((k - 1) * done->stepsPerMove) * 360.0 /
                                    static_cast<double>(done->stepsPerTurn),
                                360.0);
        if (want < 0) want += 360.0;
        EXPECT_NEAR(StudioAngleOf(pictures / name), want, 0.2) << name;
    }
}

// ---- Live view

// The body stops giving viewfinder pictures while live view runs, or while a
// run has paused it: live view ends, its check is cleared, the status line
// says why, and the body stays connected.
TEST_F(GphotoFaults, LiveViewThatCannotGetPicturesEndsAndSaysWhy) {
    const struct {
        const char* when;
        bool duringRun;
        const char* status;
    } cases[] = {
        {"while it runs", false, "Live view stopped: Unable to get a live-view picture: "},
        {"when a run ends", true, "Live view not started: Unable to get a live-view picture: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        start();
        setUpRun("02");
        f2().Command10.Click();  // "Camera On"
        test::CameraSpy spy(*camera);
        f2().Command22.Click();  // "Live View ON"
        ASSERT_EQ(f2().Check24.Value(), 1) << f2().Text2.Text();
        ASSERT_TRUE(test::RunEventsUntil([&] { return spy.views.size() >= 2; }, 10));

        const ptpip::Faults failing = with([](ptpip::Faults& f) { f.failPreview = true; });
        if (c.duringRun) {
            QObject::connect(camera, &camera::Camera::OnRemoteEvent, camera,
                             [&](int, int, int, int) { emulator->SetFaults(failing); });
            ASSERT_TRUE(runToTheEnd(30)) << f2().Text2.Text();
            EXPECT_TRUE(whole("Vase0002.jpg"));
        } else {
            emulator->SetFaults(failing);
        }
        ASSERT_TRUE(test::RunEventsUntil([&] { return f2().Check24.Value() == 0; }, 5))
            << f2().Text2.Text();
        EXPECT_EQ(f2().Text2.Text().rfind(c.status, 0), 0u) << f2().Text2.Text();
        EXPECT_FALSE(s().app.liveWindow().isVisible());
        EXPECT_TRUE(f2().Option1.Value());
        // Live view starts again once the body can give pictures.
        emulator->SetFaults({});
        f2().Command22.Click();
        EXPECT_EQ(f2().Check24.Value(), 1) << f2().Text2.Text();
        f2().Command23.Click();
        studio_.reset();
        emulator.reset();
    }
}

TEST_F(GphotoFaults, ABusyBodyIsAskedAgainAndTheRunGoesOn) {
    start();
    setUpRun("03");
    emulator->SetFaults(with([](ptpip::Faults& f) { f.busyReleases = 2; }));
    ASSERT_TRUE(runToTheEnd(30)) << f2().Text2.Text();
    EXPECT_EQ(storedFiles(),
              (std::vector<std::string>{"Vase0001.jpg", "Vase0002.jpg", "Vase0003.jpg"}));
    EXPECT_EQ(emulator->Releases(), 3 + 2);
    EXPECT_EQ(f2().Text6.Text(), "101");
}

// ---- The program's own files

// libgphoto2 closes descriptor 0 each time it closes a PTP/IP camera. With
// standard input closed, a file the program opens next would be that
// descriptor, and be closed under it at the next "Camera Off".
TEST(GphotoDescriptors, CameraOffNeverClosesAFileOfTheProgram) {
    ptpip::Emulator emulator;
    std::string error;
    ASSERT_TRUE(emulator.Start(&error)) << error;
    const int input = dup(0);
    ASSERT_GE(input, 0);
    close(0);
    {
        camera::GphotoCamera camera(test::QuickGphoto(emulator.PortPath()));
        const auto onAndOff = [&camera] {
            ASSERT_TRUE(camera.InitCamera());
            ASSERT_TRUE(camera.SelectCamera(camera::Family::Eos, 0));
            ASSERT_TRUE(camera.EndSession1());
            ASSERT_TRUE(camera.EndSession2());
            ASSERT_TRUE(camera.EndSession3());
        };
        onAndOff();
        TempDir folder;
        const int mine = open((folder.path() / "picture.jpg").c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(mine, 0);
        onAndOff();
        EXPECT_NE(fcntl(mine, F_GETFD), -1) << "descriptor " << mine << " was closed";
        close(mine);
    }
    dup2(input, 0);
    close(input);
}

// ---- A plain PTP body: the program's other family

TEST_F(GphotoFaults, APlainPtpBodyRunsAsThePowerShotFamily) {
    ptpip::EmulatorOptions eo;
    eo.flavour = ptpip::Flavour::Generic;
    start(eo);
    setUpRun("03");
    test::CameraSpy spy(*camera);
    ASSERT_TRUE(runToTheEnd(30)) << f2().Text2.Text();
    EXPECT_EQ(storedFiles(),
              (std::vector<std::string>{"Vase0001.jpg", "Vase0002.jpg", "Vase0003.jpg"}));
    EXPECT_TRUE(whole("Vase0003.jpg"));
    EXPECT_EQ(spy.count("RemoteEvent 2 1 1 0"), 3u);
    EXPECT_EQ(spy.count("ProgressB 100"), 3u);
    EXPECT_EQ(spy.count("ProgressA 100"), 0u);
    // The run's end moves the numbers on for the next run, as on the other family.
    EXPECT_EQ(f2().Text9.Text(), "100");
    EXPECT_EQ(f2().Text6.Text(), "101");
    EXPECT_EQ(s().app.form1().Text21.Text(), "3");
    EXPECT_EQ(f2().ProgressBar2.Value(), 3);
    EXPECT_EQ(f2().Check4.isEnabled(), false);  // no "CF Card" for PowerShot bodies
    // Its aperture is the PTP f-number, found all the same.
    ASSERT_TRUE(camera->SetExposure(2, 16, 35));  // f/5.6, 1/60 s
    ASSERT_TRUE(camera->ReadSettings());
    EXPECT_EQ(camera->GetSettingIndex(camera::kAperture).value_or(-1), 16);
    EXPECT_EQ(camera->GetSettingIndex(camera::kShutterTime).value_or(-1), 35);
}

TEST_F(GphotoFaults, ACaptureThatNeverCompletesIsGivenUpAtTheBound) {
    ptpip::EmulatorOptions eo;
    eo.flavour = ptpip::Flavour::Generic;
    start(eo, [](camera::GphotoOptions& o) {
        o.captureSeconds = 1;
        o.callSeconds = 1;
    });
    setUpRun("03");
    // libgphoto2 waits for the capture's completion without end.
    emulator->SetFaults(with([](ptpip::Faults& f) { f.noCaptureComplete = true; }));
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(runToTheEnd(30)) << f2().Text2.Text();
    // The session is over as the run ends, as for a body lost anywhere else:
    // "Camera Active" cleared, "No Camera" selected, so the next START
    // connects again.
    EXPECT_FALSE(f2().Option1.Value());
    EXPECT_TRUE(f2().Option2.Value());
    EXPECT_LT(t.elapsed(), 6000);
    EXPECT_EQ(f2().Text2.Text().rfind(
                  "Camera did not fire: The camera did not answer ReleaseShutter within ", 0),
              0u)
        << f2().Text2.Text();
    EXPECT_TRUE(storedFiles().empty());
    // The camera was closed, and says so without waiting again.
    QElapsedTimer again;
    again.start();
    EXPECT_FALSE(camera->GetShotsLeft());
    EXPECT_LT(again.elapsed(), 1000);
}

}  // namespace
}  // namespace korva
