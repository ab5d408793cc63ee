#include "imaging/cutout/mask.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace korva::imaging::cutout {

namespace {

cv::Mat wrap(const RgbView& v) {
    return cv::Mat(v.height, v.width, CV_8UC3, const_cast<std::uint8_t*>(v.data),
                   static_cast<std::size_t>(v.stride));
}

// The shadow of the product on the set: darker than the plate by the same
// factor in every channel (the plate's own hue), and not so dark that it
// could be a black part of the product.
constexpr double kShadowDarkest = 0.15, kShadowLightest = 0.97, kShadowHue = 0.045;

// How a pixel stands to the plate (already at the frame's exposure).
struct Against {
    double largest = 0;  // the largest channel difference
    bool shadow = false;
    double darkening = 0;  // 1 - the shadow's factor
};

inline Against against(const std::uint8_t* p, const double b[3]) {
    Against a;
    double pb = 0, bb = 0;
    bool dark = false;
    for (int c = 0; c < 3; ++c) {
        a.largest = std::max(a.largest, std::abs(p[c] - b[c]));
        if (b[c] < 12) dark = true;
        pb += p[c] * b[c];
        bb += b[c] * b[c];
    }
    // The factor that takes the plate nearest the pixel, and how far off it
    // stays: a few levels of noise on a dark set, a few percent on a light one.
    const double s = bb > 0 ? pb / bb : 0;
    bool sameHue = true;
    for (int c = 0; c < 3; ++c)
        sameHue = sameHue && std::abs(p[c] - s * b[c]) <= std::max(3.5, kShadowHue * s * b[c]);
    a.shadow = !dark && s >= kShadowDarkest && s <= kShadowLightest && sameHue;
    a.darkening = a.shadow ? 1 - s : 0;
    return a;
}

// The plate at pixel (x, y) of a W × H frame: the plate may be smaller (read
// at a lower scale to save memory), and is then sampled between its pixels.
inline void plateAt(const RgbView& plate, int W, int H, int x, int y, double out[3]) {
    if (plate.width == W && plate.height == H) {
        const std::uint8_t* p = plate.data + y * plate.stride + 3 * x;
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
        return;
    }
    const double fx = std::clamp((x + 0.5) * plate.width / W - 0.5, 0.0, plate.width - 1.0);
    const double fy = std::clamp((y + 0.5) * plate.height / H - 0.5, 0.0, plate.height - 1.0);
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    const int x1 = std::min(x0 + 1, plate.width - 1), y1 = std::min(y0 + 1, plate.height - 1);
    const double ax = fx - x0, ay = fy - y0;
    const std::uint8_t* r0 = plate.data + y0 * plate.stride;
    const std::uint8_t* r1 = plate.data + y1 * plate.stride;
    for (int c = 0; c < 3; ++c)
        out[c] = (1 - ay) * ((1 - ax) * r0[3 * x0 + c] + ax * r0[3 * x1 + c]) +
                 ay * ((1 - ax) * r1[3 * x0 + c] + ax * r1[3 * x1 + c]);
}

// The median of p / b per channel over the pixels `use` lets through (all
// when empty): the frame's gain against the plate, read where both show the
// background, which covers most of a studio picture.
Gain measureGain(const cv::Mat& p, const cv::Mat& b, const cv::Mat& use) {
    constexpr int kBins = 1024;  // ratios 0 .. 4 in steps of 1/256
    std::array<std::vector<long long>, 3> hist;
    for (auto& h : hist) h.assign(kBins, 0);
    for (int y = 0; y < p.rows; ++y) {
        const std::uint8_t* pr = p.ptr<std::uint8_t>(y);
        const std::uint8_t* br = b.ptr<std::uint8_t>(y);
        const std::uint8_t* ur = use.empty() ? nullptr : use.ptr<std::uint8_t>(y);
        for (int x = 0; x < p.cols; ++x) {
            if (ur && !ur[x]) continue;
            for (int c = 0; c < 3; ++c) {
                const int bv = br[3 * x + c], pv = pr[3 * x + c];
                if (bv < 24 || bv > 250 || pv > 250) continue;
                const int bin = std::min(kBins - 1, pv * 256 / bv);
                ++hist[c][bin];
            }
        }
    }
    Gain g;
    for (int c = 0; c < 3; ++c) {
        long long total = 0;
        for (const long long n : hist[c]) total += n;
        if (total == 0) continue;
        long long seen = 0;
        for (int i = 0; i < kBins; ++i) {
            seen += hist[c][i];
            if (2 * seen >= total) {
                g.c[c] = (i + 0.5) / 256.0;
                break;
            }
        }
    }
    return g;
}

// The difference of the frame to the plate at the frame's exposure, the
// shadow found, and its darkness.
void difference(const cv::Mat& p, const cv::Mat& b, const Gain& g, cv::Mat& largest,
                cv::Mat& shadow, cv::Mat& darkening) {
    largest.create(p.size(), CV_8U);
    shadow.create(p.size(), CV_8U);
    darkening.create(p.size(), CV_8U);
    for (int y = 0; y < p.rows; ++y) {
        const std::uint8_t* pr = p.ptr<std::uint8_t>(y);
        const std::uint8_t* br = b.ptr<std::uint8_t>(y);
        std::uint8_t* dr = largest.ptr<std::uint8_t>(y);
        std::uint8_t* sr = shadow.ptr<std::uint8_t>(y);
        std::uint8_t* kr = darkening.ptr<std::uint8_t>(y);
        for (int x = 0; x < p.cols; ++x) {
            const double bb[3] = {g.c[0] * br[3 * x], g.c[1] * br[3 * x + 1],
                                  g.c[2] * br[3 * x + 2]};
            const Against a = against(pr + 3 * x, bb);
            dr[x] = static_cast<std::uint8_t>(std::min(255.0, a.largest));
            sr[x] = a.shadow ? 255 : 0;
            kr[x] = static_cast<std::uint8_t>(std::lround(a.darkening * 255));
        }
    }
}

// The median of the differences: most of the picture is background, so this
// is the background's own spread (grain, noise, compression).
double medianOf(const cv::Mat& d) {
    std::array<long long, 256> hist{};
    for (int y = 0; y < d.rows; ++y) {
        const std::uint8_t* r = d.ptr<std::uint8_t>(y);
        for (int x = 0; x < d.cols; ++x) ++hist[r[x]];
    }
    const long long total = static_cast<long long>(d.rows) * d.cols;
    long long seen = 0;
    for (int i = 0; i < 256; ++i) {
        seen += hist[i];
        if (2 * seen >= total) return i;
    }
    return 0;
}

// Where a shadow can fall: on the table and the floor, the lowest 30 % of what
// differs from the plate. Higher up, a pixel darker than the plate in the
// plate's own hue is a grey part of the product (a label seen edge on), not a
// shadow on the backdrop, which a product studio's light keeps off it.
// Clears `shadow` above that row and gives the row.
int keepShadowLow(const cv::Mat& largest, cv::Mat& shadow, double threshold) {
    cv::Mat core, notShadow;
    cv::threshold(largest, core, threshold, 255, cv::THRESH_BINARY);
    cv::bitwise_not(shadow, notShadow);
    cv::bitwise_and(core, notShadow, core);
    cv::morphologyEx(core, core, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, {3, 3}));
    const cv::Rect box = cv::boundingRect(core);
    const int from = box.area() > 0 ? box.y + box.height * 7 / 10 : 0;
    if (from > 0) shadow.rowRange(0, std::min(from, shadow.rows)).setTo(0);
    return from;
}

// The product from the difference: above the threshold and not a shadow,
// specks gone, small gaps closed, small pieces dropped, and holes closed
// unless they show the plate.
cv::Mat productFrom(const cv::Mat& largest, const cv::Mat& shadow, double threshold) {
    cv::Mat above, notShadow, fg;
    cv::threshold(largest, above, threshold, 255, cv::THRESH_BINARY);
    cv::bitwise_not(shadow, notShadow);
    cv::bitwise_and(above, notShadow, fg);
    cv::morphologyEx(fg, fg, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, {3, 3}));
    cv::morphologyEx(fg, fg, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_ELLIPSE, {5, 5}));

    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(fg, labels, stats, centroids, 8, CV_32S);
    int largestArea = 0;
    for (int i = 1; i < n; ++i)
        largestArea = std::max(largestArea, stats.at<int>(i, cv::CC_STAT_AREA));
    const int least = std::max(12, largestArea / 100);
    std::vector<std::uint8_t> keep(static_cast<std::size_t>(n), 0);
    for (int i = 1; i < n; ++i) keep[i] = stats.at<int>(i, cv::CC_STAT_AREA) >= least ? 255 : 0;

    // Holes: background pieces that do not reach the picture's edge. One that
    // matches the plate (a handle's opening) stays open; one that does not
    // (a dark band taken for a shadow, a low-contrast patch) is product.
    cv::Mat back(fg.size(), CV_8U);
    for (int y = 0; y < fg.rows; ++y) {
        const int* lr = labels.ptr<int>(y);
        std::uint8_t* br = back.ptr<std::uint8_t>(y);
        for (int x = 0; x < fg.cols; ++x) br[x] = keep[lr[x]] ? 0 : 255;
    }
    cv::Mat holeLabels, holeStats, holeCentroids;
    const int holes =
        cv::connectedComponentsWithStats(back, holeLabels, holeStats, holeCentroids, 4, CV_32S);
    std::vector<double> sum(static_cast<std::size_t>(holes), 0);
    std::vector<long long> count(static_cast<std::size_t>(holes), 0);
    std::vector<bool> edge(static_cast<std::size_t>(holes), false);
    for (int y = 0; y < fg.rows; ++y) {
        const int* hr = holeLabels.ptr<int>(y);
        const std::uint8_t* dr = largest.ptr<std::uint8_t>(y);
        for (int x = 0; x < fg.cols; ++x) {
            const int h = hr[x];
            if (h == 0) continue;
            sum[h] += dr[x];
            ++count[h];
            if (x == 0 || y == 0 || x == fg.cols - 1 || y == fg.rows - 1) edge[h] = true;
        }
    }
    std::vector<std::uint8_t> fill(static_cast<std::size_t>(holes), 0);
    for (int h = 1; h < holes; ++h)
        fill[h] = !edge[h] && (count[h] < 16 || sum[h] / count[h] > threshold * 0.5) ? 255 : 0;
    cv::Mat out(fg.size(), CV_8U);
    for (int y = 0; y < fg.rows; ++y) {
        const int* hr = holeLabels.ptr<int>(y);
        std::uint8_t* o = out.ptr<std::uint8_t>(y);
        for (int x = 0; x < fg.cols; ++x) o[x] = hr[x] == 0 || fill[hr[x]] ? 255 : 0;
    }
    return out;
}

// GrabCut in a band about the edge only: the inside and the far outside are
// fixed, so the colour models settle where the edge runs, not what the
// product is. Shadow stays background.
void settleEdge(const cv::Mat& p, const cv::Mat& shadow, cv::Mat& fg) {
    cv::Rect box = cv::boundingRect(fg);
    if (box.area() == 0) return;
    constexpr int kBand = 3;
    box.x = std::max(0, box.x - 4 * kBand);
    box.y = std::max(0, box.y - 4 * kBand);
    box.width = std::min(fg.cols - box.x, box.width + 8 * kBand);
    box.height = std::min(fg.rows - box.y, box.height + 8 * kBand);
    const cv::Mat kernel =
        cv::getStructuringElement(cv::MORPH_ELLIPSE, {2 * kBand + 1, 2 * kBand + 1});
    cv::Mat inner, outer;
    cv::erode(fg(box), inner, kernel);
    cv::dilate(fg(box), outer, kernel);
    cv::Mat mask(box.size(), CV_8U);
    for (int y = 0; y < box.height; ++y) {
        const std::uint8_t* f = fg.ptr<std::uint8_t>(box.y + y) + box.x;
        const std::uint8_t* s = shadow.ptr<std::uint8_t>(box.y + y) + box.x;
        const std::uint8_t* in = inner.ptr<std::uint8_t>(y);
        const std::uint8_t* out = outer.ptr<std::uint8_t>(y);
        std::uint8_t* m = mask.ptr<std::uint8_t>(y);
        for (int x = 0; x < box.width; ++x) {
            if (in[x])
                m[x] = cv::GC_FGD;
            else if (!out[x] || (s[x] && !f[x]))
                m[x] = cv::GC_BGD;
            else
                m[x] = f[x] ? cv::GC_PR_FGD : cv::GC_PR_BGD;
        }
    }
    // GrabCut needs both kinds among the pixels it models.
    if (cv::countNonZero(inner) == 0 || cv::countNonZero(outer) == box.area()) return;
    cv::Mat bgModel, fgModel;
    // GrabCut seeds its colour models from the thread's random generator,
    // whose state depends on what that thread cut out before: a fixed seed
    // makes a frame's mask the same whichever thread makes it, and when.
    cv::theRNG() = cv::RNG(0x6b6f7276);
    try {
        cv::grabCut(p(box), mask, cv::Rect(), bgModel, fgModel, 2, cv::GC_INIT_WITH_MASK);
    } catch (const cv::Exception&) {
        return;  // the colour models could not be made: the first mask stands
    }
    for (int y = 0; y < box.height; ++y) {
        const std::uint8_t* m = mask.ptr<std::uint8_t>(y);
        std::uint8_t* f = fg.ptr<std::uint8_t>(box.y + y) + box.x;
        for (int x = 0; x < box.width; ++x) f[x] = (m[x] & 1) ? 255 : 0;
    }
}

}  // namespace

double CoarseScale(int width, int height) {
    const int longEdge = std::max(width, height);
    for (const int divisor : {8, 4, 2})
        if (longEdge / divisor >= 600) return 1.0 / divisor;
    return 1.0;
}

double ThresholdForNoise(double noise) {
    return std::max(10.0, 4.0 * noise + 6.0);
}

CoarseMask CoarseCutOut(const RgbView& frame, const RgbView& plate, const CutOutChoices& choices) {
    CoarseMask m;
    const cv::Mat p = wrap(frame), b = wrap(plate);
    m.width = p.cols;
    m.height = p.rows;
    cv::Mat largest, shadow, darkening;
    m.gain = measureGain(p, b, {});
    difference(p, b, m.gain, largest, shadow, darkening);
    double threshold =
        choices.threshold > 0 ? choices.threshold : ThresholdForNoise(medianOf(largest));
    m.shadowFromRow = keepShadowLow(largest, shadow, threshold);
    cv::Mat fg = productFrom(largest, shadow, threshold);
    // Once more with the gain read off the background alone.
    cv::Mat background;
    cv::dilate(fg, background, cv::getStructuringElement(cv::MORPH_RECT, {9, 9}));
    cv::bitwise_not(background, background);
    if (cv::countNonZero(background) > p.rows * p.cols / 10) {
        m.gain = measureGain(p, b, background);
        difference(p, b, m.gain, largest, shadow, darkening);
        m.shadowFromRow = keepShadowLow(largest, shadow, threshold);
        fg = productFrom(largest, shadow, threshold);
    }
    m.noise = medianOf(largest);
    if (choices.refineWithGrabCut) settleEdge(p, shadow, fg);

    m.product.assign(fg.datastart, fg.dataend);
    const cv::Rect box = cv::boundingRect(fg);
    m.area = cv::countNonZero(fg);
    if (m.area > 0) {
        m.left = box.x;
        m.right = box.x + box.width;
        m.top = box.y;
        m.bottom = box.y + box.height;
        m.touchesAllEdges = box.x == 0 && box.y == 0 && m.right == m.width && m.bottom == m.height;
    }
    if (!choices.forEdge) return m;
    // The shadow, softened, where the product is not.
    cv::Mat soft;
    cv::bitwise_and(darkening, shadow, soft);
    cv::GaussianBlur(soft, soft, {5, 5}, 0);
    soft.setTo(0, fg);
    m.shadow.assign(soft.datastart, soft.dataend);

    // The product's colour near each cell: its pixels averaged around it.
    cv::Mat weight, sum, fgf;
    fg.convertTo(fgf, CV_32F, 1.0 / 255);
    cv::Mat pf;
    p.convertTo(pf, CV_32FC3);
    cv::Mat fg3;
    cv::merge(std::vector<cv::Mat>{fgf, fgf, fgf}, fg3);
    cv::blur(pf.mul(fg3), sum, {9, 9});
    cv::blur(fgf, weight, {9, 9});
    m.colour.resize(static_cast<std::size_t>(m.width) * m.height * 3);
    for (int y = 0; y < m.height; ++y) {
        const float* s = sum.ptr<float>(y);
        const float* w = weight.ptr<float>(y);
        const std::uint8_t* pr = p.ptr<std::uint8_t>(y);
        std::uint8_t* c = m.colour.data() + static_cast<std::size_t>(y) * m.width * 3;
        for (int x = 0; x < m.width; ++x)
            for (int k = 0; k < 3; ++k)
                c[3 * x + k] = w[x] > 0.01f ? cv::saturate_cast<std::uint8_t>(s[3 * x + k] / w[x])
                                            : pr[3 * x + k];
    }

    return m;
}

void RefineEdge(const CoarseMask& coarse, const RgbView& frame, const RgbView& plate,
                double threshold, std::vector<std::uint8_t>& alpha) {
    const int W = frame.width, H = frame.height, w = coarse.width, h = coarse.height;
    alpha.resize(static_cast<std::size_t>(W) * H);
    if (w == 0 || h == 0) {
        std::fill(alpha.begin(), alpha.end(), 0);
        return;
    }
    const cv::Mat small(h, w, CV_8U, const_cast<std::uint8_t*>(coarse.product.data()));
    cv::Mat full(H, W, CV_8U, alpha.data());
    cv::resize(small, full, full.size(), 0, 0, cv::INTER_NEAREST);
    // The cells on the edge, and one more about them: the reduced edge may be
    // a cell off.
    cv::Mat lo, hi, edge;
    const cv::Mat square = cv::getStructuringElement(cv::MORPH_RECT, {3, 3});
    cv::erode(small, lo, square);
    cv::dilate(small, hi, square);
    cv::subtract(hi, lo, edge);
    cv::dilate(edge, edge, square);
    const double sx = static_cast<double>(W) / w, sy = static_cast<double>(H) / h;
    const Gain& g = coarse.gain;
    for (int cy = 0; cy < h; ++cy) {
        const bool shadowHere = cy >= coarse.shadowFromRow;
        const std::uint8_t* er = edge.ptr<std::uint8_t>(cy);
        const int y0 = static_cast<int>(std::ceil(cy * sy - 1e-9)),
                  y1 = std::min(H, static_cast<int>(std::ceil((cy + 1) * sy - 1e-9)));
        for (int cx = 0; cx < w; ++cx) {
            if (!er[cx]) continue;
            const int x0 = static_cast<int>(std::ceil(cx * sx - 1e-9)),
                      x1 = std::min(W, static_cast<int>(std::ceil((cx + 1) * sx - 1e-9)));
            const std::uint8_t* f =
                coarse.colour.data() + (static_cast<std::size_t>(cy) * w + cx) * 3;
            for (int y = y0; y < y1; ++y) {
                const std::uint8_t* pr = frame.data + y * frame.stride;
                std::uint8_t* ar = alpha.data() + static_cast<std::size_t>(y) * W;
                for (int x = x0; x < x1; ++x) {
                    const std::uint8_t* px = pr + 3 * x;
                    double b[3];
                    plateAt(plate, W, H, x, y, b);
                    for (int k = 0; k < 3; ++k) b[k] *= g.c[k];
                    const Against a = against(px, b);
                    double cover;
                    if (a.largest <= threshold * 0.5 || (a.shadow && shadowHere)) {
                        cover = 0;
                    } else {
                        double dot = 0, norm = 0;
                        for (int k = 0; k < 3; ++k) {
                            const double fb = f[k] - b[k];
                            dot += (px[k] - b[k]) * fb;
                            norm += fb * fb;
                        }
                        if (norm >= 4 * threshold * threshold) {
                            cover = std::clamp(dot / norm, 0.0, 1.0);
                            // Clearly not the plate, whatever the colour
                            // estimate says: the product's own texture.
                            if (a.largest > 2.5 * threshold) cover = std::max(cover, 0.6);
                        } else {
                            cover = std::clamp((a.largest - threshold * 0.5) / threshold, 0.0, 1.0);
                        }
                    }
                    ar[x] = static_cast<std::uint8_t>(std::lround(cover * 255));
                }
            }
        }
    }
}

void MakeMask(const RgbView& frame, const RgbView& plate, const CutOutChoices& choices,
              CoarseMask& coarse, std::vector<std::uint8_t>& alpha) {
    const double k = CoarseScale(frame.width, frame.height);
    const int w = std::max(1, static_cast<int>(std::lround(frame.width * k))),
              h = std::max(1, static_cast<int>(std::lround(frame.height * k)));
    cv::Mat p, b;
    cv::resize(wrap(frame), p, {w, h}, 0, 0, cv::INTER_AREA);
    cv::resize(wrap(plate), b, {w, h}, 0, 0, cv::INTER_AREA);
    coarse = CoarseCutOut({p.data, w, h, static_cast<std::ptrdiff_t>(p.step)},
                          {b.data, w, h, static_cast<std::ptrdiff_t>(b.step)}, choices);
    const double threshold =
        choices.threshold > 0 ? choices.threshold : ThresholdForNoise(coarse.noise);
    RefineEdge(coarse, frame, plate, threshold, alpha);
}

void Composite(const RgbView& frame, const RgbView& plate, const std::vector<std::uint8_t>& alpha,
               const CoarseMask& coarse, Backdrop backdrop, bool keepShadow, int x, int y,
               int width, int height, RgbImage& colour, std::vector<std::uint8_t>& coverage) {
    colour.width = width;
    colour.height = height;
    colour.pixels.resize(static_cast<std::size_t>(width) * height * 3);
    if (backdrop == Backdrop::Transparent)
        coverage.assign(static_cast<std::size_t>(width) * height, 0);
    const int W = frame.width, H = frame.height;
    const double inv[3] = {1 / coarse.gain.c[0], 1 / coarse.gain.c[1], 1 / coarse.gain.c[2]};
    // The frame at the plate's exposure, per channel and level: what a pixel
    // the product covers whole (or any pixel, keeping the background) becomes.
    std::array<std::array<std::uint8_t, 256>, 3> even;
    for (int k = 0; k < 3; ++k)
        for (int v = 0; v < 256; ++v) even[k][v] = cv::saturate_cast<std::uint8_t>(v * inv[k]);
    const double sx = coarse.width > 0 ? static_cast<double>(coarse.width) / W : 0;
    const double sy = coarse.height > 0 ? static_cast<double>(coarse.height) / H : 0;
    for (int oy = 0; oy < height; ++oy) {
        const int fy = y + oy;
        const bool rowInside = fy >= 0 && fy < H;
        const int cy = std::clamp(fy, 0, H - 1);
        const std::uint8_t* pr = frame.data + cy * frame.stride;
        const std::uint8_t* ar = alpha.data() + static_cast<std::size_t>(cy) * W;
        const std::uint8_t* shadowRow =
            coarse.shadow.empty()
                ? nullptr
                : coarse.shadow.data() + static_cast<std::size_t>(std::min(
                                             coarse.height - 1, static_cast<int>(cy * sy))) *
                                             coarse.width;
        std::uint8_t* out = colour.pixels.data() + static_cast<std::size_t>(oy) * width * 3;
        std::uint8_t* cov = backdrop == Backdrop::Transparent
                                ? coverage.data() + static_cast<std::size_t>(oy) * width
                                : nullptr;
        for (int ox = 0; ox < width; ++ox, out += 3) {
            const int fx = x + ox;
            const bool inside = rowInside && fx >= 0 && fx < W;
            const int cx = std::clamp(fx, 0, W - 1);
            const std::uint8_t* px = pr + 3 * cx;
            const int a = inside ? ar[cx] : 0;
            if (backdrop == Backdrop::Keep || a == 255) {
                for (int k = 0; k < 3; ++k) out[k] = even[k][px[k]];
                if (cov && a == 255) cov[ox] = 255;
                continue;
            }
            if (a == 0) {
                int dark = 0;
                if (inside && keepShadow && shadowRow)
                    dark = shadowRow[std::min(coarse.width - 1, static_cast<int>(cx * sx))];
                if (backdrop == Backdrop::White) {
                    out[0] = out[1] = out[2] = static_cast<std::uint8_t>(255 - dark);
                } else {
                    out[0] = out[1] = out[2] = 0;
                    cov[ox] = static_cast<std::uint8_t>(dark);
                }
                continue;
            }
            const double cover = a / 255.0;
            double b[3] = {0, 0, 0};
            if (a < 255) plateAt(plate, W, H, cx, cy, b);
            for (int k = 0; k < 3; ++k) {
                // The frame at the plate's exposure is cover × product +
                // (1 - cover) × plate: the plate's share comes out.
                const double level = px[k] * inv[k];
                const double product = level - (1 - cover) * b[k];
                out[k] =
                    backdrop == Backdrop::White
                        ? cv::saturate_cast<std::uint8_t>(product + (1 - cover) * 255)
                        : cv::saturate_cast<std::uint8_t>(std::clamp(product, 0.0, 255.0 * cover));
            }
            if (cov) cov[ox] = static_cast<std::uint8_t>(a);
        }
    }
}

}  // namespace korva::imaging::cutout
