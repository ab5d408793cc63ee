// What libgphoto2 keeps of each picture over a session: it lists every file
// the body announces in its file cache until the camera is closed, so a
// picture done with (stored on the computer, or passed over unsaved) is taken
// out of it, and runs one after another keep nothing per shot.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "camera_rigs.h"
#include "support/studio.h"
#include "support/temp_dir.h"
#include "ui/sequence/form1.h"

namespace korva {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class GphotoCache : public ::testing::TestWithParam<ptpip::Flavour> {
  protected:
    GphotoCache() {
        ptpip::EmulatorOptions eo;
        eo.flavour = GetParam();
        eo.pictureWidth = 160;
        eo.pictureHeight = 120;
        eo.exposureMs = 5;
        eo.stage = [this] {
            const Studio* st = studioSeen.load();
            return st ? st->sim.stage().angleDeg : 0.0;
        };
        emulator = std::make_unique<ptpip::Emulator>(eo);
        std::string error;
        started = emulator->Start(&error);
        auto owned =
            std::make_unique<camera::GphotoCamera>(test::QuickGphoto(emulator->PortPath()));
        camera = owned.get();
        studio = std::make_unique<Studio>(FastBoard(), std::move(owned));
        studioSeen = studio.get();
        pictures = studio->folder.path() / "pictures";
        fs::create_directory(pictures);
    }
    ~GphotoCache() override {
        fs::current_path(startFolder);
        studio.reset();
        emulator.reset();
    }

    const fs::path startFolder = fs::current_path();
    std::unique_ptr<ptpip::Emulator> emulator;  // outlives the camera
    bool started = false;
    std::atomic<const Studio*> studioSeen{nullptr};
    std::unique_ptr<Studio> studio;
    camera::GphotoCamera* camera = nullptr;
    fs::path pictures;
};

TEST_P(GphotoCache, RunsOneAfterAnotherLeaveNoPictureListed) {
    ASSERT_TRUE(started);
    Studio& s = *studio;
    ASSERT_TRUE(s.prepareRun("24", "360", pictures));
    ui::Form2& f2 = s.app.form2();
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        f2.Text6.SetText(std::to_string(24 * run - 23));
        s.start();
        ASSERT_TRUE(s.waitDone(120)) << f2.Text2.Text();
        std::size_t stored = 0;
        for (const auto& e : fs::directory_iterator(pictures))
            stored += e.path().extension() == ".jpg";
        ASSERT_EQ(stored, 24u * run) << f2.Text2.Text();
        EXPECT_EQ(camera->FilesListedByLibrary().value_or(-1), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Bodies, GphotoCache,
                         ::testing::Values(ptpip::Flavour::Eos, ptpip::Flavour::Generic),
                         [](const auto& info) {
                             return info.param == ptpip::Flavour::Eos ? "Eos" : "PlainPtp";
                         });

// A picture left unsaved for the hold time is passed over for the next one,
// and is not listed from then on; the one announced stays listed until it is
// stored.
TEST(GphotoCacheHold, APicturePassedOverIsNoLongerListed) {
    ptpip::EmulatorOptions eo;
    eo.pictureWidth = 160;
    eo.pictureHeight = 120;
    eo.exposureMs = 5;
    ptpip::Emulator emulator(eo);
    std::string error;
    ASSERT_TRUE(emulator.Start(&error)) << error;
    camera::GphotoOptions o = test::QuickGphoto(emulator.PortPath());
    o.holdMs = 100;
    camera::GphotoCamera camera(o);
    ASSERT_TRUE(camera.InitCamera());
    ASSERT_TRUE(camera.SelectCamera(camera::Family::Eos, 0));
    ASSERT_TRUE(camera.SetStorage(0, 1, false, ""));  // to the computer
    ASSERT_TRUE(camera.ReleaseShutter());
    ASSERT_TRUE(camera.ReleaseShutter());
    // The worker passes the first over once it has been held long enough.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(camera.FilesListedByLibrary().value_or(-1), 1);
    TempDir dir;
    ASSERT_TRUE(camera.SaveImage((dir.path() / "second.jpg").string(), 1));
    EXPECT_EQ(camera.FilesListedByLibrary().value_or(-1), 0);
}

}  // namespace
}  // namespace korva
