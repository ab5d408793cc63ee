// The port search on a port that is there but cannot be opened: the operator
// is told the cause and the fix, on the status line and in a box; a port that
// is not there is still passed over without a word.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/app.h"
#include "core/clock.h"
#include "core/dialogs.h"
#include "turntable/port.h"
#include "ui/main/form2.h"

namespace korva {
namespace {

// A port whose every open fails as the system said.
class RefusingPort : public turntable::Port {
  public:
    explicit RefusingPort(turntable::PortOpenError::Cause cause) : cause_(cause) {}
    void open(int) override {
        throw turntable::PortOpenError(cause_, "/dev/ttyUSB0", "system text");
    }
    void close() override {}
    bool isOpen() const override { return false; }
    void write(std::string_view) override { throw turntable::LinkError("not open"); }
    std::string readAll() override { return {}; }
    int bytesAvailable() override { return 0; }

  private:
    turntable::PortOpenError::Cause cause_;
};

TEST(PortSearch, APortThatCannotBeUsedSaysTheCauseAndTheFix) {
    struct Case {
        const char* what;
        turntable::PortOpenError::Cause cause;
        const char* mustSay;  // "" when nothing is to be said
    };
    const Case cases[] = {
        {"no permission", turntable::PortOpenError::Cause::NoPermission,
         "Add your user to the dialout group"},
        {"held by another program", turntable::PortOpenError::Cause::InUse, "ModemManager"},
        {"not there", turntable::PortOpenError::Cause::NotFound, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::ScriptedDialogs dialogs;
        core::TestClock clock;
        app::App app(dialogs, clock, {}, std::make_unique<RefusingPort>(c.cause));
        ui::Form2& f = app.form2();
        dialogs.clear();
        f.Text1.SetText("Gyra Not Found");
        f.FindComPort();
        if (*c.mustSay == '\0') {
            EXPECT_EQ(f.Text1.Text(), "Gyra Not Found");
            EXPECT_TRUE(dialogs.messages().empty());
            continue;
        }
        EXPECT_NE(f.Text1.Text().find("/dev/ttyUSB0"), std::string::npos) << f.Text1.Text();
        EXPECT_NE(f.Text1.Text().find(c.mustSay), std::string::npos) << f.Text1.Text();
        ASSERT_EQ(dialogs.messages().size(), 1u);
        EXPECT_EQ(dialogs.messages()[0], f.Text1.Text());
        EXPECT_FALSE(f.Option3.Value());
    }
}

}  // namespace
}  // namespace korva
