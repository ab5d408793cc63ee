/*
 * Draws a turntable with a vase and a bead by working out, for each pixel, which surface the eye
 * meets first and what colour it has there. RenderStudio turns a pixel into scene coordinates,
 * picks the surface by simple ellipse and outline tests, and asks that surface's shading function
 * for a colour. The picture settings are applied to that colour before it is rounded to bytes. The
 * table angle enters as a longitude, so marks, pattern and bead turn together while lights and
 * backdrop stay put. Nothing is kept between calls, and the same arguments give the same pixels.
 */
#include "camera/studio_scene.h"

#include <algorithm>
#include <cmath>

namespace korva::cam {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Channels run from 0 for black to 1 for full, but highlights and exposure gain may push them
// higher; they are cut off only in toByte.
struct Colour {
    double r, g, b;
};

Colour operator*(Colour c, double k) {
    return {c.r * k, c.g * k, c.b * k};
}
Colour operator+(Colour a, Colour b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}

// A repeatable value in [0, 1) for a pair of whole numbers: the grain of surfaces.
double grain(std::int64_t x, std::int64_t y) {
    auto h = static_cast<std::uint32_t>(x * 374761393LL + y * 668265263LL);
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFF) / 65536.0;
}

Colour hsv(double hue, double sat, double val) {
    // Any hue is wrapped to one turn, then split into six sectors: hue 0.5 gives h = 3 and f = 0,
    // so the result is {p, val, val}, a cyan.
    const double h = (hue - std::floor(hue)) * 6.0;
    const double f = h - std::floor(h);
    const double p = val * (1 - sat), q = val * (1 - sat * f), t = val * (1 - sat * (1 - f));
    switch (static_cast<int>(h) % 6) {
        case 0:
            return {val, t, p};
        case 1:
            return {q, val, p};
        case 2:
            return {p, val, t};
        case 3:
            return {p, q, val};
        case 4:
            return {t, p, val};
        default:
            return {val, p, q};
    }
}

double degreesIn360(double deg) {
    // fmod keeps the sign of its argument, so -30 stays -30 and has to be lifted to 330.
    const double d = std::fmod(deg, 360.0);
    return d < 0 ? d + 360.0 : d;
}

// The scene in units of the picture's height: x to the right of the centre
// line, y down from the top edge.
constexpr double kDiscY = 0.80, kDiscA = 0.42, kDiscB = 0.085, kDiscRim = 0.03;
constexpr double kVaseTop = 0.17, kVaseBottom = kDiscY;
// The radius is in picture heights, but the orbit is a fraction of the disc's two half-axes.
constexpr double kBeadRadius = 0.04, kBeadOrbit = 0.7;
// Longitude on the table of the bead and of the red zero mark's reference.
constexpr double kBeadLongitudeDeg = 200.0;

double vaseRadius(double t) {
    // For t from 0 to 1 the radius runs from about 0.104 at either end to 0.18 in the middle. It
    // never reaches zero there, so callers can divide by it.
    return 0.07 + 0.11 * std::sin(kPi * (0.1 + 0.8 * t));
}

Colour backdrop(double x, double y, std::int64_t px, std::int64_t py) {
    const double v = (0.66 - 0.22 * y) * (1 - 0.35 * (x * x + (y - 0.5) * (y - 0.5)));
    // Keyed to the pixel, not the table, so this grain stays still as the angle changes.
    const double n = 1 + 0.03 * (grain(px, py) - 0.5);
    return Colour{1.0, 0.97, 0.93} * (v * n);
}

// Table longitude (degrees) of a point of the turntable's top at ellipse angle psi.
double tableLongitude(double psiDeg, double angleDeg) {
    // With y pointing down, psi is 0 at the right and 90 at the front, where the longitude equals
    // the table angle. The vase's longitude and the bead's position in RenderStudio follow the
    // same convention; change all three together.
    return degreesIn360(angleDeg + 90.0 - psiDeg);
}

Colour discTop(double x, double y, double rho, double angleDeg) {
    const double psi = std::atan2((y - kDiscY) / kDiscB, x / kDiscA) * 180.0 / kPi;
    const double longitude = tableLongitude(psi, angleDeg);
    // Tested before the ten-degree ticks, so the red mark covers the tick at longitude 0.
    if (rho > 0.6 && rho < 0.97 && longitude < 4.0) return {0.85, 0.10, 0.08};
    if (rho > 0.86 && rho < 0.97 && std::fmod(longitude, 10.0) < 1.2) return {0.72, 0.72, 0.70};
    // The vase's contact shadow.
    const double sx = x / (vaseRadius(1) * 1.7), sy = (y - kDiscY) / 0.03;
    const double shadow = std::clamp(sx * sx + sy * sy, 0.45, 1.0);
    return Colour{0.22, 0.22, 0.24} * ((0.85 + 0.15 * rho) * shadow);
}

Colour discRim(double x) {
    // A thin highlight where the key light catches the rim's edge.
    const double glint = std::exp(-std::pow((x + 0.18) / 0.03, 2.0)) * 1.4;
    return Colour{0.08, 0.08, 0.09} + Colour{1, 1, 1} * glint;
}

Colour vase(double x, double y, double r, double angleDeg) {
    const double t = (y - kVaseTop) / (kVaseBottom - kVaseTop);
    const double phi = std::asin(std::clamp(x / r, -1.0, 1.0));
    const double longitude = degreesIn360(phi * 180.0 / kPi + angleDeg);
    const double turn = longitude / 360.0;

    Colour albedo = hsv(turn, 0.7, 0.82);
    const int band = static_cast<int>(std::floor(t * 9));
    // Only odd bands are chequered: in band 1, sector 0 gives an odd sum and is darkened, sector 1
    // is not.
    if (band % 2 == 1 && ((static_cast<int>(std::floor(turn * 24)) + band) & 1))
        albedo = albedo * 0.55;
    if (longitude > 120 && longitude < 170 && t > 0.38 && t < 0.62) {
        // A paper label with a barcode: bars of uneven width.
        albedo = grain(static_cast<std::int64_t>(longitude * 2), 7) > 0.5
                     ? Colour{0.05, 0.05, 0.05}
                     : Colour{0.92, 0.92, 0.90};
    }
    // Indexed by place on the surface, so this grain turns with the vase.
    albedo = albedo * (0.92 + 0.16 * grain(static_cast<std::int64_t>(turn * 1800),
                                           static_cast<std::int64_t>(t * 900)));

    // Key light from the front left, a rim light from the right.
    const double nx = std::sin(phi), nz = std::cos(phi);
    const double diffuse = std::max(0.0, -0.55 * nx + 0.83 * nz);
    // Both highlights depend on phi, not longitude, so they stand still while the pattern moves
    // beneath them.
    const double key = std::exp(-std::pow((phi + 0.35) / 0.06, 2.0)) * 1.8;
    const double rim = std::exp(-std::pow((phi - 0.95) / 0.05, 2.0)) * 1.2;
    return albedo * (0.22 + 0.85 * diffuse) + Colour{1, 1, 1} * (key + rim);
}

Colour bead(double dx, double dy) {
    const double nz = std::sqrt(std::max(0.0, 1 - dx * dx - dy * dy));
    // Light from the upper left front; half-vector with the view along z.
    const double lx = -0.5, ly = 0.6, lz = 0.62;
    // dy points down and ly up, hence the minus sign.
    const double diffuse = std::max(0.0, dx * lx - dy * ly + nz * lz);
    const double hl = std::sqrt(lx * lx + ly * ly + (lz + 1) * (lz + 1));
    const double nh = std::max(0.0, (dx * lx - dy * ly + nz * (lz + 1)) / hl);
    return Colour{0.15, 0.35, 0.85} * (0.2 + 0.8 * diffuse) +
           Colour{1, 1, 1} * (2.5 * std::pow(nh, 80));
}

std::uint8_t toByte(double v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

}  // namespace

bool RenderStudio(imaging::PixelArray& picture, std::int32_t width, std::int32_t height,
                  double angleDeg, const SceneLook& look) {
    if (!picture.Create(width, height)) return false;
    if (width == 0 || height == 0) return true;
    angleDeg = degreesIn360(angleDeg);

    const double gain = std::pow(2.0, look.exposureEv);
    const double ab = look.wbAmberBlue * 0.03, gm = look.wbGreenMagenta * 0.03;
    const Colour balance{(1 + ab) * (1 - gm / 2), 1 + gm, (1 - ab) * (1 - gm / 2)};
    const double contrast = 1 + 0.1 * look.contrast;
    const double saturation = look.monochrome ? 0.0 : 1 + 0.15 * look.saturation;
    const double zoom = std::max(1.0, look.zoom);

    // tableLongitude solved for psi: at table angle 200 the bead is at psi 90, right at the front.
    const double psi = (angleDeg + 90.0 - kBeadLongitudeDeg) * kPi / 180.0;
    const double beadX = kBeadOrbit * kDiscA * std::cos(psi);
    // Raised by one radius so that the bead rests on the disc.
    const double beadY = kDiscY + kBeadOrbit * kDiscB * std::sin(psi) - kBeadRadius;
    const bool beadInFront = std::sin(psi) > 0;

    for (std::int32_t row = 0; row < height; ++row) {
        const double y = 0.5 + ((row + 0.5) / height - 0.5) / zoom;
        // The top row goes to the highest scan line, so the picture is stored bottom up.
        auto line = picture.ScanLine(height - 1 - row);
        const double t = (y - kVaseTop) / (kVaseBottom - kVaseTop);
        const double r = vaseRadius(std::clamp(t, 0.0, 1.0));
        for (std::int32_t col = 0; col < width; ++col) {
            // Divided by the height, as y is, to keep shapes undistorted: 1500 by 1000 spans about
            // -0.75 to 0.75 at zoom 1.
            const double x = ((col + 0.5) - width / 2.0) / height / zoom;
            const double bx = (x - beadX) / kBeadRadius, by = (y - beadY) / kBeadRadius;
            const bool onBead = bx * bx + by * by < 1;
            const double mouthY = (y - kVaseTop) / 0.022;
            const double mouth = (x / vaseRadius(0)) * (x / vaseRadius(0)) + mouthY * mouthY;
            const double ex = x / kDiscA, ey = (y - kDiscY) / kDiscB,
                         eyRim = (y - kDiscY - kDiscRim) / kDiscB;
            const double rho = std::sqrt(ex * ex + ey * ey);

            // The tests run from nearest to farthest and the first hit wins. The bead appears
            // twice because the vase hides it on the back half of its orbit; the mouth precedes
            // the vase because its lower half overlaps the body.
            Colour c;
            if (onBead && beadInFront)
                c = bead(bx, by);
            else if (mouth < 1)
                c = mouth > 0.6 ? Colour{0.75, 0.72, 0.68} : Colour{0.05, 0.04, 0.04};
            else if (t >= 0 && t <= 1 && std::abs(x) < r)
                c = vase(x, y, r, angleDeg);
            else if (onBead)
                c = bead(bx, by);
            else if (rho < 1)
                c = discTop(x, y, rho, angleDeg);
            else if (y > kDiscY && ex * ex + eyRim * eyRim < 1)
                c = discRim(x);
            else
                c = backdrop(x, y, col, row);

            c = Colour{c.r * balance.r, c.g * balance.g, c.b * balance.b} * gain;
            const double luma = 0.30 * c.r + 0.59 * c.g + 0.11 * c.b;
            const auto finish = [&](double v) {
                // Saturation spreads channels around the luma, then contrast spreads them around
                // mid-grey: contrast 2 gives 1.2, taking 0.75 to 0.8.
                v = luma + (v - luma) * saturation;
                return toByte(0.5 + (v - 0.5) * contrast);
            };
            line[3 * col + 0] = finish(c.b);
            line[3 * col + 1] = finish(c.g);
            line[3 * col + 2] = finish(c.r);
        }
    }
    return true;
}

}  // namespace korva::cam
