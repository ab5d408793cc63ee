// Makes exported spins for the browser test and the viewer benchmark:
//
//   korva_spin_fixture test FOLDER     two exports of 24 drawn frames of 2000 × 1333:
//                                      FOLDER/Stripes (one row) and FOLDER/Rows (the
//                                      same frames as 3 rows of 8)
//   korva_spin_fixture studio FOLDER   36 frames of the simulated studio at 3000 × 2000,
//                                      exported with the defaults: FOLDER/Vase
//
// The drawn frames are mid grey with a coloured band that moves with the frame
// number, and a square of one-pixel black and white stripes in the middle: at
// the frames' own size the stripes stand out, in every smaller set they blur
// into grey, so a screenshot tells which set a zoomed view shows.

#include <turbojpeg.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "camera/studio_scene.h"
#include "imaging/jpeg_codec.h"
#include "imaging/spin_export.h"

namespace {

using namespace korva;
namespace fs = std::filesystem;

bool writeRgb(const fs::path& path, const std::vector<std::uint8_t>& rgb, int w, int h) {
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    tjhandle enc = imaging::ThreadCompressor();
    if (!enc ||
        tjCompress2(enc, rgb.data(), w, w * 3, h, TJPF_RGB, &buffer, &size, TJSAMP_444, 95, 0) != 0)
        return false;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(buffer), static_cast<std::streamsize>(size));
    tjFree(buffer);
    return true;
}

std::vector<fs::path> drawnFrames(const fs::path& folder, int count) {
    // The export's size: its frames are these pixels, stripes and all.
    const int w = 2000, h = 1333;
    std::vector<fs::path> files;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
    for (int f = 0; f < count; ++f) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
                p[0] = p[1] = p[2] = 128;
                const int band = (x - f * w / count + w) % w;
                if (band < w / count) {
                    p[0] = static_cast<std::uint8_t>(40 + 200 * f / count);
                    p[1] = 60;
                    p[2] = static_cast<std::uint8_t>(240 - 200 * f / count);
                }
                if (x >= w / 2 - 200 && x < w / 2 + 200 && y >= h / 2 - 200 && y < h / 2 + 200)
                    p[0] = p[1] = p[2] = (x % 2) ? 255 : 0;
            }
        char name[32];
        std::snprintf(name, sizeof name, "Shot%04d.jpg", f + 1);
        files.push_back(folder / name);
        if (!writeRgb(files.back(), rgb, w, h)) return {};
    }
    return files;
}

std::vector<fs::path> studioFrames(const fs::path& folder, int count) {
    std::vector<fs::path> files;
    for (int f = 0; f < count; ++f) {
        imaging::PixelArray picture;
        if (!camera::RenderStudio(picture, 3000, 2000, 360.0 * f / count, {})) return {};
        std::vector<std::uint8_t> jpeg;
        if (!imaging::EncodeJpeg(picture, 92, 1, jpeg)) return {};
        char name[32];
        std::snprintf(name, sizeof name, "Vase%04d.jpg", f + 1);
        files.push_back(folder / name);
        std::ofstream(files.back(), std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()),
                   static_cast<std::streamsize>(jpeg.size()));
    }
    return files;
}

bool rewritePages(const fs::path& folder, const imaging::SpinViewerInfo& info) {
    const std::pair<const char*, std::string> pages[] = {
        {"index.html", imaging::SpinViewerPage(info)},
        {"spin-viewer.js", imaging::SpinViewerScript(info)},
        {"embed.html", imaging::SpinEmbedPage(info)},
    };
    for (const auto& [name, text] : pages) {
        std::ofstream out(folder / name, std::ios::trunc);
        out << text;
        if (!out.flush()) return false;
    }
    return true;
}

int fail(const std::string& why) {
    std::fprintf(stderr, "korva_spin_fixture: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string kind = argc == 3 ? argv[1] : "";
    if (kind != "test" && kind != "studio") {
        std::fprintf(stderr, "usage: korva_spin_fixture test|studio FOLDER\n");
        return 2;
    }
    const fs::path out = argv[2];
    const fs::path shots = out / "shots";
    std::error_code ec;
    fs::remove_all(out, ec);
    fs::create_directories(shots, ec);
    if (ec) return fail("cannot make " + shots.string() + ": " + ec.message());
    imaging::SpinSettings s;
    if (kind == "studio") {
        const std::vector<fs::path> files = studioFrames(shots, 36);
        if (files.empty()) return fail("cannot render the studio");
        s.base = "Vase";
        const imaging::SpinExportResult r = imaging::ExportSpin(files, out, s);
        if (r.outcome != imaging::SpinExportResult::Done) return fail(r.message);
        std::printf("%s\n", r.folder.c_str());
    } else {
        const std::vector<fs::path> files = drawnFrames(shots, 24);
        if (files.empty()) return fail("cannot write the drawn frames");
        s.base = "Stripes";
        s.frameMs = 40;
        imaging::SpinExportResult r = imaging::ExportSpin(files, out, s);
        if (r.outcome != imaging::SpinExportResult::Done) return fail(r.message);
        // The same frames as three rows of eight.
        s.base = "Rows";
        s.nameTemplate = "{base}_{frame}";
        r = imaging::ExportSpin(files, out, s);
        if (r.outcome != imaging::SpinExportResult::Done) return fail(r.message);
        r.viewer.rows = 3;
        if (!rewritePages(r.folder, r.viewer)) return fail("cannot rewrite the rows' pages");
        std::printf("%s\n", (out / "Stripes").c_str());
    }
    fs::remove_all(shots, ec);
    return 0;
}
