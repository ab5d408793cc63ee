// Camera parameter files, of the program's own bodies and of bodies driven
// through libgphoto2: any bytes are read or refused with a reason, and what
// is read writes out as a file that reads back the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "camera/body_settings.h"
#include "camera/cam_file.h"
#include "camera/gphoto_values.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    korva::camera::BodySettings settings;
    if (korva::camera::ParseCamFile(text, settings, &error)) {
        korva::camera::BodySettings again;
        if (!korva::camera::ParseCamFile(korva::camera::FormatCamFile(settings, "fuzz"), again,
                                         &error) ||
            !(again == settings))
            std::abort();
    } else if (error.empty()) {
        std::abort();
    }

    namespace gp = korva::camera::gphoto;
    gp::GphotoParameters p;
    if (gp::ParseGphotoParameters(text, p, &error)) {
        if (p.settings.size() > gp::kMostGphotoParameters) std::abort();
        gp::GphotoParameters q;
        if (!gp::ParseGphotoParameters(gp::FormatGphotoParameters(p), q, &error) ||
            q.model != p.model || q.settings != p.settings)
            std::abort();
    }
    return 0;
}
