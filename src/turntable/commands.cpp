#include "turntable/commands.h"

#include <cmath>

#include "core/vb.h"

namespace korva {

int PulsesPerTurn(std::string_view model) {
    if (model == "Gyra-C") return 3200;
    if (model == "Gyra-D") return 48960;
    return 6400;
}

double PulsesForAngle(double angle, std::string_view model) {
    if (model == "Gyra-C") return angle * 8.8888;
    if (model == "Gyra-D") return angle * 135.9986;
    return angle * 17.7777;
}

MoveCommand BuildMoveCommand(std::string_view angleText, std::string_view shotsText,
                             std::string_view model, bool reverse) {
    MoveCommand m;
    m.angleText = std::string(angleText);
    if (Val(angleText) > 360) m.angleText = "360";
    const double angle = Val(m.angleText);
    const double pulses = PulsesForAngle(angle, model);
    m.pulsesText = std::to_string(PulsesPerTurn(model));
    // A part turn takes N − 1 steps (first two characters of the count), a full
    // turn N steps (first three characters).
    double divisor;
    if (angle < 360)
        divisor = std::floor(Val(Mid(shotsText, 1, 2)) - 1);
    else
        divisor = std::floor(Val(Mid(shotsText, 1, 3)));
    const std::int16_t steps = CInt16(pulses / divisor);
    m.command = (reverse ? "" : "-") + std::to_string(steps) + "S";
    return m;
}

std::string BuildSpeedCommand(std::string_view rpmText, std::string_view model) {
    const double rpm = Val(rpmText);
    const double secondsPerTurn = 60.0 / rpm;
    return std::to_string(CInt16(PulsesPerTurn(model) / secondsPerTurn)) + "R";
}

std::string ModelReadBack(std::string_view reply) {
    return Mid(reply, 9, 4);
}

std::string ValueReadBack(std::string_view reply) {
    const auto y = reply.find('Y');
    const long length = y == std::string_view::npos ? -1 : static_cast<long>(y + 1) - 11;
    if (length < 0) return Mid(reply, 9);
    return Mid(reply, 9, static_cast<int>(length));
}

std::string ReferenceReadBack(std::string_view reply) {
    return Mid(reply, 7, 5);
}

}  // namespace korva
