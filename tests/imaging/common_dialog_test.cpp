/*
 * Drives the common dialog wrapper without a screen: each test queues answers in the scripted
 * dialogs, makes a call, then looks at both the request that was recorded and the values handed
 * back. The open-file arguments are fixture members passed by reference, so one call's results are
 * the next call's input unless a test resets them. An empty queue acts like a cancelled dialog.
 */
#include "ui/widgets/common_dialog.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace korva::imaging {
namespace {

TEST(FileFilters, BarsAndColonsBothSeparate) {
    struct Case {
        const char* filter;
        std::vector<core::FileFilter> expected;
    };
    // Parts are taken in pairs. A name without a pattern is dropped, as "Lonely" is, and an empty
    // part ends the list, so the B pair after the double bar is lost.
    const Case cases[] = {
        {"JPEG|*.jpg;*.jpeg|All files|*.*", {{"JPEG", "*.jpg;*.jpeg"}, {"All files", "*.*"}}},
        {"JPEG:*.jpg|Bitmaps:*.bmp", {{"JPEG", "*.jpg"}, {"Bitmaps", "*.bmp"}}},
        {"All Compatible Graphics|*.bmp;*.jpg|", {{"All Compatible Graphics", "*.bmp;*.jpg"}}},
        {"Pictures|*.jpg|Lonely", {{"Pictures", "*.jpg"}}},
        {"A|*.a||B|*.b", {{"A", "*.a"}}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::FileFilters(c.filter), c.expected) << c.filter;
}

class CommonDialogTest : public testing::Test {
  protected:
    core::ScriptedDialogs dialogs;
    // Constructed from dialogs, which therefore has to be declared first.
    ui::cCommonDialog dlg{dialogs};

    // Arguments of one open-file call, as a caller keeps them.
    std::string fileName = "start.jpg", fileTitle = "old title";
    bool readOnly = false;
    // Mixes bars and colons on purpose; it still has to come out as three filters.
    std::string filter = "Bitmaps|*.bmp|JPG - JPEG:*.jpg;*.jpeg|All files|*.*";
    std::int32_t filterIndex = 1;
    std::int32_t flags = 0;

    bool Open(bool mustExist, bool multi, bool hideReadOnly) {
        return dlg.VBGetOpenFileName(fileName, fileTitle, mustExist, multi, readOnly, hideReadOnly,
                                     filter, filterIndex, "/pictures", "Open an image", "jpg",
                                     nullptr, flags);
    }
};

TEST_F(CommonDialogTest, AChosenFileComesBackWithItsTitleFilterAndFlags) {
    dialogs.queueFile("/pictures/Vase0007.jpg", 2);
    // 0x8 is the caller's own flag and stays, while 0x20 and 0x40 are removed. The two true
    // arguments below add 0x1000 and 0x4, giving 0x100C.
    flags = 0x8 | 0x20 | 0x40;
    ASSERT_TRUE(Open(true, false, true));

    ASSERT_EQ(dialogs.fileDialogs().size(), 1u);
    const core::OpenFileRequest& shown = dialogs.fileDialogs()[0];
    EXPECT_EQ(shown.flags, 0x8 | 0x1000 | 0x4) << "hook and template bits go";
    EXPECT_EQ(shown.title, "Open an image");
    EXPECT_EQ(shown.initialDir, "/pictures");
    EXPECT_EQ(shown.defaultExt, "jpg");
    EXPECT_EQ(shown.fileName, "start.jpg");
    EXPECT_EQ(shown.filterIndex, 1);
    EXPECT_EQ(shown.filters.size(), 3u);

    EXPECT_EQ(fileName, "/pictures/Vase0007.jpg");
    EXPECT_EQ(fileTitle, "Vase0007.jpg");
    EXPECT_EQ(filterIndex, 2);
    // Only the chosen pair comes back, counted from 1, and joined by a bar although it was given
    // with a colon.
    EXPECT_EQ(filter, "JPG - JPEG|*.jpg;*.jpeg");
    EXPECT_EQ(flags, 0x8 | 0x1000 | 0x4);
    EXPECT_FALSE(readOnly);
    EXPECT_EQ(dlg.APIReturn(), 1);
}

TEST_F(CommonDialogTest, TheBooleansAddTheirFlags) {
    struct Case {
        bool mustExist, multi, readOnlyIn, hide;
        std::int32_t flags;
    };
    // Each of the first rows sets at most one boolean to show its own bit. The last sets all four:
    // 0x1000 + 0x200 + 0x4 + 0x1 = 0x1205.
    const Case cases[] = {
        {false, false, false, false, 0x0},  {true, false, false, false, 0x1000},
        {false, true, false, false, 0x200}, {false, false, true, false, 0x1},
        {false, false, false, true, 0x4},   {true, true, true, true, 0x1205},
    };
    for (const Case& c : cases) {
        dialogs.queueFile("/a.bmp");
        readOnly = c.readOnlyIn;
        flags = 0;
        ASSERT_TRUE(Open(c.mustExist, c.multi, c.hide));
        EXPECT_EQ(dialogs.fileDialogs().back().flags, c.flags);
        EXPECT_EQ(readOnly, c.readOnlyIn) << "the read-only bit comes back as it went";
    }
}

TEST_F(CommonDialogTest, ACancelledOpenEmptiesTheResults) {
    for (bool queued : {true, false}) {
        SCOPED_TRACE(queued ? "cancelled" : "no answer queued");
        if (queued) dialogs.queueFileCancel();
        // The previous round emptied these values, so they are filled again to show that this call
        // clears them too.
        fileName = "start.jpg";
        filterIndex = 2;
        flags = 0x8;
        EXPECT_FALSE(Open(true, false, true));
        EXPECT_EQ(fileName, "");
        EXPECT_EQ(fileTitle, "");
        EXPECT_EQ(filter, "");
        EXPECT_EQ(flags, 0);
        EXPECT_EQ(filterIndex, -1);
        EXPECT_EQ(dlg.APIReturn(), 0);
        EXPECT_EQ(dlg.ExtendedError(), 0);
        filter = "All|*.*";
    }
}

TEST_F(CommonDialogTest, ChoosingAColour) {
    struct Case {
        const char* name;
        // No value means that the dialog is cancelled.
        std::optional<std::int32_t> answer;
        bool any, fullOpen, disableFullOpen;
        std::int32_t flagsIn, flagsShown;
        bool result;
        std::int32_t color;
    };
    // 0x1 is set in every row, with 0x100 for any colour or 0x80 for solid ones. The second row
    // adds 0x2 for the full panel and loses the incoming 0x30, giving 0x83; the third keeps 0x40
    // and adds 0x4, giving 0x145.
    const Case cases[] = {
        {"any colour", 0x00FF00, true, false, false, 0, 0x101, true, 0x00FF00},
        {"solid, full panel", 0x0000FF, false, true, false, 0x30, 0x83, true, 0x0000FF},
        {"full panel disabled", 0x123456, true, false, true, 0x40, 0x145, true, 0x123456},
        {"cancelled", std::nullopt, true, false, false, 0, 0x101, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.answer)
            dialogs.queueColour(*c.answer);
        else
            dialogs.queueColourCancel();
        // Goes in as the colour first shown and is overwritten by the answer, or by -1 on a
        // cancel.
        std::int32_t color = 0x0000FF;
        EXPECT_EQ(
            dlg.VBChooseColor(color, c.any, c.fullOpen, c.disableFullOpen, nullptr, c.flagsIn),
            c.result);
        EXPECT_EQ(color, c.color);
        EXPECT_EQ(dialogs.colourDialogs().back().flags, c.flagsShown);
        // The request must hold the colour from before the call, not the answer.
        EXPECT_EQ(dialogs.colourDialogs().back().color, 0x0000FF);
    }
    std::int32_t color = 7;
    EXPECT_FALSE(dlg.VBChooseColor(color, true, false, false, nullptr, 0)) << "nothing queued";
    EXPECT_EQ(color, -1);
}

TEST_F(CommonDialogTest, SixteenCustomColoursPerInstance) {
    for (int i = 0; i < 16; ++i) EXPECT_GE(dlg.CustomColor(i), 0);
    dlg.SetCustomColor(15, 0x010203);
    EXPECT_EQ(dlg.CustomColor(15), 0x010203);
    // The temporary shares the same dialogs object, so the custom colours must belong to the
    // wrapper itself.
    EXPECT_NE(ui::cCommonDialog(dialogs).CustomColor(15), 0x010203)
        << "a fresh instance starts over";
    // Valid positions are 0 to 15; both the read and the write check them, here once past each
    // end.
    EXPECT_THROW(dlg.CustomColor(16), std::out_of_range);
    EXPECT_THROW(dlg.SetCustomColor(-1, 0), std::out_of_range);
}

}  // namespace
}  // namespace korva::imaging
