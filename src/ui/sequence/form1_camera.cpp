// The camera part of the Sequence Setup window's load.

#include <charconv>

#include "ui/main/form2.h"
#include "ui/sequence/form1.h"
#include "ui/widgets/twips.h"
#include "ui/windows.h"

namespace korva::ui {

namespace {
// The shortest decimal text that reads back as the same 32-bit number, so a
// version of 1.3 shows as "1.3" and not as the nearest double's digits.
std::string shortestText(float value) {
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::string();
}
}  // namespace

void Form1::LoadCameraComponent() {
    Option1.setGeometry(TwipsRect(120, 6480, 1500, 300));
    CamRemoteActiveXX2.SetEOSViewfinderRefreshInterval(50);
    const camera::CamResult<float> version = CamRemoteActiveXX2.GetComponentVersion();
    if (version) windows_.form2().Label25.SetCaption("(" + shortestText(version.value()) + ")");
}

}  // namespace korva::ui
