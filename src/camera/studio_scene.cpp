#include "camera/studio_scene.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace korva::camera {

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

// Where the product's contact shadow lies on the table top: its centre and radius.
struct ShadowSpot {
    double x = 0, y = kDiscY, radius = vaseRadius(1) * 1.7;
};

Colour discTop(double x, double y, double rho, double angleDeg, const ShadowSpot& spot) {
    const double psi = std::atan2((y - kDiscY) / kDiscB, x / kDiscA) * 180.0 / kPi;
    const double longitude = tableLongitude(psi, angleDeg);
    if (rho > 0.6 && rho < 0.97 && longitude < 4.0) return {0.85, 0.10, 0.08};
    if (rho > 0.86 && rho < 0.97 && std::fmod(longitude, 10.0) < 1.2) return {0.72, 0.72, 0.70};
    // The vase's contact shadow.
    const double sx = (x - spot.x) / spot.radius, sy = (y - spot.y) / 0.03;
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

// The white mug: a glazed cylinder standing at the table's centre, open at the
// top, with a ring handle that turns with the table and a blue print on the
// side opposite it.
constexpr double kMugRadius = 0.15, kMugTop = 0.46, kMugBottom = kDiscY;
constexpr double kEllipse = kDiscB / kDiscA;  // how flat a horizontal circle looks
constexpr double kHandleRing = 0.075, kHandleTube = 0.018, kHandleY = 0.63;
constexpr double kHandleOut = kMugRadius + 0.025;  // the ring's centre from the axis
constexpr int kHandleSteps = 96;
constexpr Colour kMugGlaze{0.88, 0.91, 0.97};

struct Handle {
    double side = 0, depth = 0;  // the handle's direction in the picture (x) and towards the camera
    std::array<double, kHandleSteps> x{}, y{}, z{};  // its centre line, projected
    double left = 0, right = 0;
};

Handle handleAt(double angleDeg) {
    Handle h;
    const double phi = (90.0 - angleDeg) * kPi / 180.0;
    h.side = std::sin(phi);
    h.depth = std::cos(phi);
    h.left = 1e9;
    h.right = -1e9;
    for (int i = 0; i < kHandleSteps; ++i) {
        const double t = 2 * kPi * i / kHandleSteps;
        // Out from the axis along the handle's direction; the part of the ring
        // inside the wall is hidden by it.
        const double out =
            std::max(kMugRadius - kHandleTube, kHandleOut + kHandleRing * std::cos(t));
        h.x[i] = out * h.side;
        h.z[i] = out * h.depth;
        h.y[i] = kHandleY + kHandleRing * std::sin(t);
        h.left = std::min(h.left, h.x[i] - kHandleTube);
        h.right = std::max(h.right, h.x[i] + kHandleTube);
    }
    return h;
}

// The handle's colour at (x, y) and how far towards the camera it is there;
// false where the handle is not.
bool onHandle(const Handle& h, double x, double y, Colour& c, double& z) {
    if (x < h.left || x > h.right || std::abs(y - kHandleY) > kHandleRing + kHandleTube)
        return false;
    // The part of the tube nearest the camera at this point: where the ring
    // is seen edge on, its near and far arcs fall on the same pixels.
    int at = -1;
    double nx = 0, ny = 0, nz = 0;
    for (int i = 0; i < kHandleSteps; ++i) {
        const double dx = (x - h.x[i]) / kHandleTube, dy = (y - h.y[i]) / kHandleTube;
        const double d = dx * dx + dy * dy;
        if (d >= 1) continue;
        const double front = std::sqrt(1 - d);
        if (at < 0 || h.z[i] + front * kHandleTube > z) {
            at = i;
            z = h.z[i] + front * kHandleTube;
            nx = dx;
            ny = dy;
            nz = front;
        }
    }
    if (at < 0) return false;
    const double diffuse = std::max(0.0, -0.55 * nx - 0.2 * ny + 0.8 * nz);
    c = kMugGlaze * (0.42 + 0.62 * diffuse) +
        Colour{1, 1, 1} * (0.5 * std::exp(-std::pow((nx + 0.4) / 0.15, 2.0)));
    return true;
}

// The mug's body and opening at (x, y), with the handle; false where neither is.
bool onMug(const Handle& h, double x, double y, double angleDeg, Colour& c) {
    Colour handle;
    double handleZ = -1;
    const bool handleHere = onHandle(h, x, y, handle, handleZ);
    bool body = false;
    Colour bodyColour;
    double bodyZ = -1;
    if (std::abs(x) < kMugRadius) {
        const double across = std::sqrt(kMugRadius * kMugRadius - x * x);
        const double rimY = (y - kMugTop) / kEllipse;
        if (x * x + rimY * rimY < kMugRadius * kMugRadius) {
            // The opening: the rim, and the inside wall beyond it.
            const double inner = kMugRadius - 0.012;
            body = true;
            bodyZ = across;
            bodyColour = x * x + rimY * rimY > inner * inner
                             ? kMugGlaze * 0.98
                             : kMugGlaze * (0.45 + 0.25 * std::max(0.0, -x / kMugRadius + 0.3));
        } else if (y > kMugTop && y < kMugBottom + kEllipse * across) {
            body = true;
            bodyZ = across;
            const double phi = std::asin(std::clamp(x / kMugRadius, -1.0, 1.0));
            const double nx = std::sin(phi), nz = std::cos(phi);
            const double diffuse = std::max(0.0, -0.55 * nx + 0.83 * nz);
            const double longitude = degreesIn360(phi * 180.0 / kPi + angleDeg);
            const double t = (y - kMugTop) / (kMugBottom - kMugTop);
            Colour albedo = kMugGlaze;
            if (longitude > 240 && longitude < 300 && t > 0.3 && t < 0.62)
                albedo = Colour{0.12, 0.28, 0.72};  // the print
            bodyColour = albedo * (0.40 + 0.70 * diffuse) +
                         Colour{1, 1, 1} * (0.45 * std::exp(-std::pow((phi + 0.4) / 0.08, 2.0)));
        }
    }
    if (handleHere && (!body || handleZ > bodyZ)) {
        c = handle;
        return true;
    }
    if (body) c = bodyColour;
    return body;
}

std::uint8_t toByte(double v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

}  // namespace

bool ParseStudioSet(const std::string& word, StudioSet& set) {
    static const std::pair<const char*, StudioSet> kSets[] = {{"vase", StudioSet::Vase},
                                                              {"empty", StudioSet::Empty},
                                                              {"mug", StudioSet::Mug},
                                                              {"offaxis", StudioSet::OffAxis}};
    for (const auto& [name, value] : kSets)
        if (word == name) {
            set = value;
            return true;
        }
    return false;
}

bool RenderStudio(imaging::PixelArray& picture, std::int32_t width, std::int32_t height,
                  double angleDeg, const SceneLook& look, StudioSet set,
                  std::vector<std::uint8_t>* truth) {
    if (truth) truth->clear();
    if (!picture.Create(width, height)) return false;
    if (width == 0 || height == 0) return true;
    if (truth) truth->assign(static_cast<std::size_t>(width) * height, 0);
    angleDeg = degreesIn360(angleDeg);

    const double gain = std::pow(2.0, look.exposureEv);
    const double ab = look.wbAmberBlue * 0.03, gm = look.wbGreenMagenta * 0.03;
    const Colour balance{(1 + ab) * (1 - gm / 2), 1 + gm, (1 - ab) * (1 - gm / 2)};
    const double contrast = 1 + 0.1 * look.contrast;
    const double saturation = look.monochrome ? 0.0 : 1 + 0.15 * look.saturation;
    const double zoom = std::max(1.0, look.zoom);

    const double psi = (angleDeg + 90.0 - kBeadLongitudeDeg) * kPi / 180.0;
    const double beadX = kBeadOrbit * kDiscA * std::cos(psi);
    const double beadY = kDiscY + kBeadOrbit * kDiscB * std::sin(psi) - kBeadRadius;
    const bool beadInFront = std::sin(psi) > 0;
    const bool withBead = set == StudioSet::Vase;
    const bool withVase = set == StudioSet::Vase || set == StudioSet::OffAxis;

    // The vase off the centre stands at table longitude 30, a third of the
    // way out, and swings about the axis with the table.
    double vaseX = 0, vaseDown = 0;
    if (set == StudioSet::OffAxis) {
        const double at = (angleDeg + 90.0 - 30.0) * kPi / 180.0;
        vaseX = 0.3 * kDiscA * std::cos(at);
        vaseDown = 0.3 * kDiscB * std::sin(at);
    }
    ShadowSpot spot;
    spot.x = vaseX;
    spot.y = kDiscY + vaseDown;
    if (set == StudioSet::Mug) spot.radius = kMugRadius * 1.5;
    if (set == StudioSet::Empty) spot.radius = 1e-9;  // nothing stands there to cast it
    const Handle handle = handleAt(angleDeg);

    for (std::int32_t row = 0; row < height; ++row) {
        const double y = 0.5 + ((row + 0.5) / height - 0.5) / zoom;
        auto line = picture.ScanLine(height - 1 - row);
        std::uint8_t* const truthLine =
            truth ? truth->data() + static_cast<std::size_t>(row) * width : nullptr;
        const double vy = y - vaseDown;
        const double t = (vy - kVaseTop) / (kVaseBottom - kVaseTop);
        const double r = vaseRadius(std::clamp(t, 0.0, 1.0));
        for (std::int32_t col = 0; col < width; ++col) {
            const double x = ((col + 0.5) - width / 2.0) / height / zoom;
            const double vx = x - vaseX;
            const double bx = (x - beadX) / kBeadRadius, by = (y - beadY) / kBeadRadius;
            const bool onBead = withBead && bx * bx + by * by < 1;
            const double mouthY = (vy - kVaseTop) / 0.022;
            const double mouth = (vx / vaseRadius(0)) * (vx / vaseRadius(0)) + mouthY * mouthY;
            const double ex = x / kDiscA, ey = (y - kDiscY) / kDiscB,
                         eyRim = (y - kDiscY - kDiscRim) / kDiscB;
            const double rho = std::sqrt(ex * ex + ey * ey);

            Colour c;
            bool product = true;
            if (onBead && beadInFront)
                c = bead(bx, by);
            else if (withVase && mouth < 1)
                c = mouth > 0.6 ? Colour{0.75, 0.72, 0.68} : Colour{0.05, 0.04, 0.04};
            else if (withVase && t >= 0 && t <= 1 && std::abs(vx) < r)
                c = vase(vx, vy, r, angleDeg);
            else if (onBead)
                c = bead(bx, by);
            else if (set != StudioSet::Mug || !onMug(handle, x, y, angleDeg, c)) {
                product = false;
                if (rho < 1)
                    c = discTop(x, y, rho, angleDeg, spot);
                else if (y > kDiscY && ex * ex + eyRim * eyRim < 1)
                    c = discRim(x);
                else
                    c = backdrop(x, y, col, row);
            }
            if (truthLine && product) truthLine[col] = 255;

            c = Colour{c.r * balance.r, c.g * balance.g, c.b * balance.b} * gain;
            const double luma = 0.30 * c.r + 0.59 * c.g + 0.11 * c.b;
            const auto finish = [&](double v) {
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

}  // namespace korva::camera
