// "Retake flagged frames" on the simulated studio: a frame the check finds
// not turned is taken again after its move is sent once more, one off in
// exposure is taken again where it stands, at most twice, under the same
// name; a release the body answers "busy" is asked again. The record keeps
// every try and why.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "camera/run_record.h"
#include "capture_fixture.h"
#include "imaging/frame_check.h"

namespace korva {
namespace {

namespace fs = std::filesystem;

std::string picture(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "Vase%04d.jpg", number);
    return name;
}

class Retake : public CaptureRun {
  protected:
    void SetUp() override {
        setUp("08", "360");
        s.app.form2().chkRetake.SetValue(1);
    }
    // The table does not turn before the body's exposure `shot`.
    void stickBefore(int shot) {
        camera->OnExposureAnnounced([this, shot](int announced) {
            if (announced + 1 == shot) s.sim.acknowledgeWithoutRunning(1);
        });
    }
    camera::rec::RunRecord record() {
        std::string error;
        std::optional<camera::rec::RunRecord> r =
            camera::rec::ReadRecord(camera::rec::RecordPath(pictures, "Vase"), &error);
        EXPECT_TRUE(r) << error;
        return r.value_or(camera::rec::RunRecord{});
    }
    // Every picture 1..n at the angle of an undisturbed run of moves of `move` steps.
    void expectUndisturbed(int n, int move) {
        for (int i = 1; i <= n; ++i)
            EXPECT_NEAR(StudioAngleOf(pictures / picture(i)),
                        WrappedDegrees((i - 1) * move * 360.0 / 6400), 0.2)
                << i;
        EXPECT_FALSE(fs::exists(pictures / picture(n + 1)));
    }
};

TEST_F(Retake, AFrameWhoseTableDidNotTurnIsTakenAgainAfterItsMoveIsSentOnceMore) {
    stickBefore(4);
    s.sim.clearReceived();
    start();
    ASSERT_TRUE(waitDone());
    EXPECT_EQ(calls("ReleaseShutter"), 9);
    const std::vector<std::string> c = s.sim.commands();
    EXPECT_EQ(std::count(c.begin(), c.end(), "-800S"), 9);
    // The stuck move and its "I", then the same again before the retake.
    const std::vector<std::string> twice{"-800S", "I", "-800S", "I"};
    EXPECT_NE(std::search(c.begin(), c.end(), twice.begin(), twice.end()), c.end());
    expectUndisturbed(8, -800);

    const camera::rec::RunRecord r = record();
    ASSERT_EQ(r.frames.size(), 8u);
    EXPECT_EQ(camera::rec::RecordMisfit(r), "");
    EXPECT_EQ(r.movesSent, 8);
    EXPECT_EQ(r.movesAcknowledged, 8);
    const camera::rec::Frame& f = r.frames[3];
    EXPECT_TRUE(f.check.flags.empty());
    ASSERT_EQ(f.tries.size(), 1u);
    EXPECT_EQ(f.tries[0].why, imaging::kTableDidNotTurn);
    EXPECT_EQ(f.tries[0].check.flags, std::vector<std::string>{imaging::kTableDidNotTurn});
    ASSERT_EQ(f.tries[0].files.size(), 1u);
    EXPECT_EQ(f.tries[0].files[0].name, "Vase0004.jpg");
    // The kept try's file replaced the first.
    EXPECT_NE(f.tries[0].files[0].sha256, f.files[0].sha256);
    ASSERT_FALSE(f.exchanges.empty());
    EXPECT_EQ(f.exchanges[0].command, "-800S");
    EXPECT_EQ(f.exchanges[0].reply, "*");
    for (const camera::rec::Frame& other : r.frames) {
        if (other.index == 4) continue;
        EXPECT_TRUE(other.tries.empty()) << other.index;
    }
}

TEST_F(Retake, AFrameIsTakenAgainTwiceAtMostAndTheLastTryKeepsItsFlag) {
    for (int shot : {4, 5, 6}) camera->DarkenExposure(shot);
    start();
    ASSERT_TRUE(waitDone());
    EXPECT_EQ(calls("ReleaseShutter"), 10);
    expectUndisturbed(8, -800);
    const camera::rec::RunRecord r = record();
    ASSERT_EQ(r.frames.size(), 8u);
    const camera::rec::Frame& f = r.frames[3];
    ASSERT_EQ(f.tries.size(), 2u);
    EXPECT_EQ(f.tries[0].why, imaging::kExposureJump);
    EXPECT_EQ(f.tries[1].why, imaging::kExposureJump);
    EXPECT_EQ(f.check.flags, std::vector<std::string>{imaging::kExposureJump});
    // The frame after it is judged on the run's own light, and passes.
    EXPECT_TRUE(r.frames[4].check.flags.empty());
    EXPECT_TRUE(r.frames[4].tries.empty());
    EXPECT_GT(r.frames[4].check.luminance, 2 * f.check.luminance);
}

// Without retakes too: a frame far off in exposure is flagged alone. Its
// difference, and the next frame's from it, measure the light; counted as
// the turn's, they raised the median until the turned frames after it read
// as still.
TEST_F(Retake, AFrameFarOffInExposureLeavesTheFramesAfterItUnflagged) {
    s.app.form2().chkRetake.SetValue(0);
    camera->DarkenExposure(4);
    start();
    ASSERT_TRUE(waitDone());
    EXPECT_EQ(calls("ReleaseShutter"), 8);
    const camera::rec::RunRecord r = record();
    ASSERT_EQ(r.frames.size(), 8u);
    for (const camera::rec::Frame& f : r.frames) {
        EXPECT_TRUE(f.tries.empty());
        EXPECT_EQ(f.check.flags, f.index == 4 ? std::vector<std::string>{imaging::kExposureJump}
                                              : std::vector<std::string>{})
            << "frame " << f.index << " difference " << f.check.difference;
    }
}

TEST_F(Retake, ABusyReleaseIsAskedAgainOnlyWithRetakes) {
    const struct {
        int retake;
        const char* ended;
        int frames;
    } cases[] = {{1, camera::rec::kComplete, 8}, {0, camera::rec::kNoPicture, 0}};
    int busyShot = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.retake);
        // The previews of the run before are made behind it: done first.
        s.app.previews().WaitUntilIdle();
        for (const auto& e : fs::directory_iterator(pictures)) fs::remove_all(e.path());
        s.app.form2().chkRetake.SetValue(c.retake);
        camera->BusyAtRelease(busyShot);
        start();
        ASSERT_TRUE(waitDone());
        const camera::rec::RunRecord r = record();
        EXPECT_EQ(r.howItEnded, c.ended);
        ASSERT_EQ(static_cast<int>(r.frames.size()), c.frames);
        if (c.retake == 1) {
            ASSERT_EQ(r.frames[0].tries.size(), 1u);
            EXPECT_EQ(r.frames[0].tries[0].why,
                      "camera busy: The camera is still busy with the last release");
            EXPECT_TRUE(r.frames[0].tries[0].files.empty());
            expectUndisturbed(8, -800);
            busyShot += 8;
        } else {
            EXPECT_EQ(s.app.form2().Text2.Text(),
                      "Camera did not fire: The camera is still busy with the last release");
        }
    }
}

}  // namespace
}  // namespace korva
