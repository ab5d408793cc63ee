/*
 * Carries out one controller command at a time on a virtual stage and a few stored values.
 * execute() picks the action by the command character and hands its `now` on to the stage. Storing
 * a reference takes two adjacent commands, because each call uses up the unlock that the previous
 * one may have set. The outcome tells the caller what to send and whether the shutter fired.
 */
#include "sim/board.h"

#include <stdexcept>

namespace korva::sim {

namespace {

constexpr std::size_t kReferenceWidth = 5;

bool allDigits(const std::string& text) {
    return text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

Board::Board(const SimOptions& options)
    : options_(options),
      stage_(options.effectivePulsesPerTurn(), options.startSpeed, options.timeScale),
      reference_(options.reference) {
    for (const std::string* value : {&options.value16418, &options.value16417}) {
        // readBack() closes these values with ", Y" and the reply with "*", so either character
        // inside a value would blur where it ends.
        if (value->find_first_of("Y*") != std::string::npos)
            throw std::invalid_argument("a read-back value may not hold \"Y\" or \"*\"");
    }
    // allDigits() accepts empty text, so an empty reference is allowed here, while the
    // store-enable number needs its own empty check.
    if (reference_.size() > kReferenceWidth || !allDigits(reference_))
        throw std::invalid_argument("the reference must be at most 5 digits");
    if (options.storeEnableNumber.empty() || !allDigits(options.storeEnableNumber))
        throw std::invalid_argument("the store-enable number must be digits");
}

std::string Board::readBack(long long reg) const {
    std::string value;
    switch (reg) {
        case 16384:
            value = options_.board == BoardKind::Gyra1200 ? "1200" : "0404";
            break;
        case 16418:
            value = options_.value16418 + ", Y";
            break;
        case 16417:
            value = options_.value16417 + ", Y";
            break;
        case -15:
            // The unsigned subtraction cannot wrap, since the constructor and store() both keep
            // the reference to five digits. "77" gets three spaces in front.
            value = std::string(kReferenceWidth - reference_.size(), ' ') + reference_;
            break;
        default:
            value = "0";
            break;
    }
    return "R" + std::to_string(reg) + ": " + value + "*";
}

std::optional<double> Board::setOutputs(int value, SimClock::time_point now) {
    // Going from 520 to 526 sets bit 4 and fires; a second 526 does not, until a value without
    // that bit has come between.
    bool rising = (value & kShutterOutput) != 0 && (outputs_ & kShutterOutput) == 0;
    outputs_ = value;
    if (!rising) return std::nullopt;
    ++shutterCount_;
    return stage_.angle(now);
}

void Board::store(const Command& command, bool unlocked) {
    if (command.sign != 0) return;
    // Compared as text, so leading zeros count. This test comes first: the enable number itself
    // renews the unlock and is not stored.
    if (command.digits == options_.storeEnableNumber) {
        storeUnlocked_ = true;
    } else if (unlocked && !command.digits.empty() && command.digits.size() <= kReferenceWidth) {
        reference_ = command.digits;
    }
}

Outcome Board::execute(const Command& command, SimClock::time_point now) {
    // The store unlock holds for the one command that follows it.
    bool unlocked = storeUnlocked_;
    // Cleared before the switch, because store() may set it again for the next command.
    storeUnlocked_ = false;

    Outcome out;
    out.reply = "*";
    std::optional<long long> n = command.number();
    switch (command.code) {
        case 'X':
            out.reply = options_.board == BoardKind::Gyra1200 ? "Gyra 12.00*" : "Gyra 4.04*";
            break;
        case '?':
            out.reply = readBack(n.value_or(0));
            break;
        case 'e':
            store(command, unlocked);
            break;
        case 'S':
            // "+S" turns without a target, "-400S" passes -400 to move(), and a bare "S" is only
            // acknowledged.
            if (command.digits.empty() && command.sign != 0)
                stage_.turn(command.sign == '-' ? -1 : 1, now);
            else if (n)
                stage_.move(*n, now);
            break;
        case 'Z':
            stage_.stop(now);
            break;
        case 'I':
            out.afterMotion = true;
            break;
        case 'R':
            if (n) stage_.setSpeed(static_cast<double>(*n), now);
            break;
        case 'D':
            // The range is checked before the cast to int; other values are acknowledged and leave
            // the outputs alone.
            if (n && *n >= 0 && *n <= 0xffff)
                out.shutterAngle = setOutputs(static_cast<int>(*n), now);
            break;
        case '!':
            if (n == -1) {
                stage_.stop(now);
                stage_.setSpeed(options_.resetSpeed, now);
            }
            break;
        default:
            break;
    }
    return out;
}

}  // namespace korva::sim
