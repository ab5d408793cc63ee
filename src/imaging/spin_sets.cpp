/*
 * Plans and makes the small copies of a spin's frames, and sets the file modes of the finished
 * folder. PlanSpinSets fixes all sizes first; MakeSpinSetFrames then makes one frame's copies by
 * that plan, and its cell goes to SpinSheet::Put. The sheet must be built from the same plan, as
 * Put ignores a cell of another size. OpenToReaders works on what is already on disk, so it
 * belongs after the last file is written.
 */
#include "imaging/spin_sets.h"

#include <sys/stat.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "imaging/jpeg_codec.h"

namespace korva::imaging {

namespace fs = std::filesystem;

namespace {

// The sheet's frames hold together as many pixels as 36 frames of 240 × 160.
constexpr double kSheetPixels = 36.0 * 240 * 160;
constexpr int kLeastCell = 48, kMostCell = 320;

// width × height brought to `longEdge` on its long edge.
void scaled(int width, int height, int longEdge, int& w, int& h) {
    // 2000 × 1500 brought to 640 gives 640 × 480. The floor of 1 keeps a very narrow picture from
    // losing its short side.
    const double k = static_cast<double>(longEdge) / std::max(width, height);
    w = std::max(1, static_cast<int>(std::lround(width * k)));
    h = std::max(1, static_cast<int>(std::lround(height * k)));
}

// With a null buffer TurboJPEG allocates the output itself, so tjFree must run on both paths; it
// accepts null. Rows must be packed without padding, as the pitch is width × 3.
bool encode(const RgbImage& image, int quality, std::vector<std::uint8_t>& jpeg,
            std::string& error) {
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    tjhandle enc = ThreadCompressor();
    if (!enc || tjCompress2(enc, image.pixels.data(), image.width, image.width * 3, image.height,
                            TJPF_RGB, &buffer, &size, TJSAMP_420, quality, 0) != 0) {
        error = std::string("cannot encode a smaller frame: ") +
                (enc ? tjGetErrorStr2(enc) : "no encoder");
        tjFree(buffer);
        return false;
    }
    jpeg.assign(buffer, buffer + size);
    tjFree(buffer);
    return true;
}

}  // namespace

SpinSetPlan PlanSpinSets(int width, int height, int sourceLongEdge, int frames) {
    SpinSetPlan plan;
    const int longEdge = std::max(width, height);
    for (const int edge : kSpinSetEdges) {
        // The edges ascend, so once one is too large the rest are too. For frames of 1500 the
        // limit is 1200: 640 can pass, 1280 cannot.
        if (edge > 0.8 * longEdge || edge > sourceLongEdge) break;
        SpinFrameSet set;
        set.folder = std::to_string(edge);
        scaled(width, height, edge, set.width, set.height);
        plan.smaller.push_back(set);
    }
    // Scale that gives each frame its share of the sheet's pixels: 36 frames of 2400 × 1600 give k
    // = 0.1 and cells of 240 × 160. The frame's long edge must be at least kLeastCell, since clamp
    // needs its lower bound not above its upper.
    const double k = std::sqrt(kSheetPixels / std::max(1, frames) / (double(width) * height));
    const int cellEdge = std::clamp(static_cast<int>(std::lround(longEdge * k)), kLeastCell,
                                    std::min(kMostCell, longEdge));
    scaled(width, height, cellEdge, plan.cellWidth, plan.cellHeight);
    // A square sheet needs columns² = frames × cell height / cell width. In the same example that
    // is 24, whose root rounds up to 5 columns, giving 8 rows.
    plan.columns = std::max(
        1,
        static_cast<int>(std::ceil(std::sqrt(double(frames) * plan.cellHeight / plan.cellWidth))));
    plan.sheetRows = (frames + plan.columns - 1) / plan.columns;
    scaled(width, height, std::min(2 * cellEdge, longEdge), plan.posterWidth, plan.posterHeight);
    return plan;
}

bool MakeSpinSetFrames(const RgbImage& frame, const SpinSetPlan& plan, int quality, bool poster,
                       SpinSetFrames& out, std::string& error) {
    out.jpegs.resize(plan.smaller.size());
    // Each set from the next larger one: the filter takes every pixel of its
    // source into account, and the small sets cost little.
    thread_local RgbImage sets[2];
    const RgbImage* from = &frame;
    // Runs from the largest set down. Neighbouring sets use different buffers, so a resample never
    // writes into the picture it reads; two are enough because only the previous set is needed.
    for (std::size_t i = plan.smaller.size(); i-- > 0;) {
        RgbImage& to = sets[i % 2];
        ResampleLanczos3(from->View(), 0, 0, from->width, from->height, plan.smaller[i].width,
                         plan.smaller[i].height, to);
        if (!encode(to, quality, out.jpegs[i], error)) return false;
        from = &to;
    }
    // By now from is the smallest set, or the full frame if there are none. A poster is at most
    // 640 pixels long and a cell 320, so neither is enlarged from the 640 set.
    if (poster) {
        RgbImage small;
        ResampleLanczos3(from->View(), 0, 0, from->width, from->height, plan.posterWidth,
                         plan.posterHeight, small);
        if (!encode(small, std::min(quality, 80), out.poster, error)) return false;
    }
    ResampleLanczos3(from->View(), 0, 0, from->width, from->height, plan.cellWidth, plan.cellHeight,
                     out.cell);
    return true;
}

// The plan needs at least one column, which PlanSpinSets ensures; no frames still give one row.
SpinSheet::SpinSheet(const SpinSetPlan& plan, int frames) : plan_(plan) {
    sheet_.width = plan.columns * plan.cellWidth;
    sheet_.height = std::max(1, (frames + plan.columns - 1) / plan.columns) * plan.cellHeight;
    // White where no frame falls, as the viewer's background.
    sheet_.pixels.assign(static_cast<std::size_t>(sheet_.width) * sheet_.height * 3, 255);
}

// The index counts from 0: with 5 columns, 7 lands in the third column of the second row.
void SpinSheet::Put(int index, const RgbImage& cell) {
    if (cell.width != plan_.cellWidth || cell.height != plan_.cellHeight) return;
    const int x = (index % plan_.columns) * plan_.cellWidth;
    const int y = (index / plan_.columns) * plan_.cellHeight;
    // An index beyond the last row is dropped, as copying it would run past the end of the pixels.
    if (y + cell.height > sheet_.height) return;
    for (int row = 0; row < cell.height; ++row)
        std::memcpy(&sheet_.pixels[(static_cast<std::size_t>(y + row) * sheet_.width + x) * 3],
                    &cell.pixels[static_cast<std::size_t>(row) * cell.width * 3],
                    static_cast<std::size_t>(cell.width) * 3);
}

bool SpinSheet::Encode(int quality, std::vector<std::uint8_t>& jpeg, std::string& error) const {
    return encode(sheet_, quality, jpeg, error);
}

bool OpenToReaders(const fs::path& folder, std::string& error) {
    auto fail = [&](const fs::path& p, int code) {
        error = "cannot open " + p.string() + " to readers: " + std::strerror(code);
        return false;
    };
    if (::chmod(folder.c_str(), 0755) != 0) return fail(folder, errno);
    std::error_code ec;
    // A folder gets its mode before the increment descends into it. An error in opening or
    // advancing the iterator makes it equal to end, so the loop stops and ec is examined after it.
    for (fs::recursive_directory_iterator it(folder, ec), end; it != end; it.increment(ec)) {
        if (ec) break;
        const fs::file_status st = it->symlink_status(ec);
        if (ec) break;
        if (fs::is_symlink(st)) continue;  // the export makes none; never follow one out
        if (::chmod(it->path().c_str(), fs::is_directory(st) ? 0755 : 0644) != 0)
            return fail(it->path(), errno);
    }
    if (ec) {
        error = "cannot open " + folder.string() + " to readers: " + ec.message();
        return false;
    }
    return true;
}

}  // namespace korva::imaging
