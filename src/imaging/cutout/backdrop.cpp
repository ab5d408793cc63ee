#include "imaging/cutout/backdrop.h"

#include <algorithm>
#include <cmath>
#include <opencv2/core.hpp>
#include <vector>

namespace korva::imaging::cutout {

namespace {

std::array<double, 6> terms(double u, double v) {
    return {1, u, v, u * u, u * v, v * v};
}

}  // namespace

BackdropModel FitBackdrop(const RgbView& picture) {
    BackdropModel model;
    const int w = picture.width, h = picture.height;
    if (w < 8 || h < 8) return model;
    // Every other pixel is plenty for six terms.
    std::vector<bool> use(static_cast<std::size_t>(w) * h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            use[static_cast<std::size_t>(y) * w + x] =
                y < h * 0.35 || x < w * 0.12 || x >= w * 0.88;
    // The first round takes of those the pixels near their middle colour: a
    // product that reaches into the band (a tall one, filling the frame as a
    // marketplace asks) would pull the surface towards itself, most of all
    // on a flat, blown-out backdrop, and then not stand out from it.
    {
        std::array<std::array<long long, 256>, 3> hist{};
        long long n = 0;
        for (int y = 0; y < h; y += 2)
            for (int x = 0; x < w; x += 2) {
                if (!use[static_cast<std::size_t>(y) * w + x]) continue;
                const std::uint8_t* p = picture.data + y * picture.stride + 3 * x;
                for (int c = 0; c < 3; ++c) ++hist[c][p[c]];
                ++n;
            }
        int middle[3] = {};
        for (int c = 0; c < 3; ++c)
            for (long long seen = 0; middle[c] < 255; ++middle[c])
                if (2 * (seen += hist[c][middle[c]]) >= n) break;
        std::array<long long, 256> off{};
        auto distance = [&](const std::uint8_t* p) {
            int d = 0;
            for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(p[c] - middle[c]));
            return d;
        };
        for (int y = 0; y < h; y += 2)
            for (int x = 0; x < w; x += 2)
                if (use[static_cast<std::size_t>(y) * w + x])
                    ++off[distance(picture.data + y * picture.stride + 3 * x)];
        // Twice the distance the nearer half lies within, and a few levels of noise.
        int half = 0;
        for (long long seen = 0; half < 255; ++half)
            if (2 * (seen += off[half]) >= n) break;
        const int reach = std::max(8, 2 * half);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * w + x;
                if (use[i] && distance(picture.data + y * picture.stride + 3 * x) > reach)
                    use[i] = false;
            }
    }
    for (int round = 0; round < 4; ++round) {
        std::vector<double> rows, values;
        int n = 0;
        for (int y = 0; y < h; y += 2)
            for (int x = 0; x < w; x += 2) {
                if (!use[static_cast<std::size_t>(y) * w + x]) continue;
                const auto t = terms((x + 0.5) / w, (y + 0.5) / h);
                rows.insert(rows.end(), t.begin(), t.end());
                const std::uint8_t* p = picture.data + y * picture.stride + 3 * x;
                values.insert(values.end(), {double(p[0]), double(p[1]), double(p[2])});
                ++n;
            }
        if (n < 12) return model;
        const cv::Mat A(n, 6, CV_64F, rows.data()), B(n, 3, CV_64F, values.data());
        cv::Mat X;
        if (!cv::solve(A, B, X, cv::DECOMP_SVD)) return model;
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 6; ++k) model.c[c][k] = X.at<double>(k, c);
        model.fitted = true;
        // The spread of what was fitted, then every pixel that lies within
        // three of it joins the next round.
        double sum = 0;
        std::vector<double> residual(static_cast<std::size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const auto t = terms((x + 0.5) / w, (y + 0.5) / h);
                const std::uint8_t* p = picture.data + y * picture.stride + 3 * x;
                double r = 0;
                for (int c = 0; c < 3; ++c) {
                    double m = 0;
                    for (int k = 0; k < 6; ++k) m += model.c[c][k] * t[k];
                    r = std::max(r, std::abs(p[c] - m));
                }
                residual[static_cast<std::size_t>(y) * w + x] = r;
            }
        int counted = 0;
        for (std::size_t i = 0; i < use.size(); ++i)
            if (use[i]) {
                sum += residual[i];
                ++counted;
            }
        const double spread = std::max(2.0, counted ? sum / counted : 0.0);
        for (std::size_t i = 0; i < use.size(); ++i) use[i] = residual[i] < 3 * spread;
    }
    return model;
}

void DrawBackdrop(const BackdropModel& model, int width, int height, RgbImage& out) {
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        const double v = (y + 0.5) / height;
        std::uint8_t* row = out.pixels.data() + static_cast<std::size_t>(y) * width * 3;
        // Along a line the surface is a quadratic in u: a + b u + c u².
        for (int c = 0; c < 3; ++c) {
            const auto& k = model.c[c];
            const double a = k[0] + k[2] * v + k[5] * v * v, b = k[1] + k[4] * v, q = k[3];
            for (int x = 0; x < width; ++x) {
                const double u = (x + 0.5) / width;
                row[3 * x + c] = cv::saturate_cast<std::uint8_t>(a + (b + q * u) * u);
            }
        }
    }
}

}  // namespace korva::imaging::cutout
