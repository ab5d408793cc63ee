#include "turntable/controller.h"

#include <algorithm>

#include "turntable/commands.h"

namespace korva::turntable {

template <typename Steps>
ControllerResult Controller::run(Steps&& steps) {
    try {
        steps();
        return {};
    } catch (const LinkTimeout& e) {
        // The link's status sink has named the command and what arrived.
        return {false, link_.LastCommand(), e.arrived};
    } catch (const LinkError&) {
        return {false, link_.LastCommand(), {}};
    }
}

ProbeResult Controller::Probe(int number) {
    // Any failure here ends the search silently: the status line keeps what
    // the caller put there.
    Link::Quiet quiet(link_);
    ProbeResult result;
    try {
        link_.OpenPort(number);
        link_.Send("X");
        link_.WaitSeconds(0.2);
        ReadBudget budget;
        if (!link_.WaitLastStar(budget).answered) {
            link_.ClosePort();
            return result;
        }
        result.found = true;
    } catch (const PortOpenError& e) {
        // A port that is there but cannot be used is not passed over in
        // silence: the operator is told the cause and the fix.
        if (e.mendable()) result.refusal = e.what();
    } catch (const LinkError&) {
    }
    return result;
}

ControllerResult Controller::Discover(const std::string& firstRowCommand, ReadBacks& readBacks) {
    return run([&] {
        link_.WaitSeconds(0.2);
        link_.Send(firstRowCommand);
        link_.WaitSeconds(0.2);
        link_.WaitLastStar();
        for (const char* command : {"2V", "2W", "1H", "520D"}) {
            link_.Send(command);
            link_.WaitWholeStar();
        }
        // The three read-backs share one budget of reads; each is read whole,
        // however many reads it comes in.
        ReadBudget budget;
        link_.Send("16384?");
        link_.WaitSeconds(0.2);
        readBacks.model = ModelReadBack(link_.WaitReadBack(budget).text);
        link_.Send("16418?");
        link_.WaitSeconds(0.2);
        readBacks.speed = ValueReadBack(link_.WaitReadBack(budget).text);
        link_.Send("16417?");
        link_.WaitSeconds(0.2);
        readBacks.pulses = ValueReadBack(link_.WaitReadBack(budget).text);
    });
}

ControllerResult Controller::Reset(const std::string& reference, ResetReplies& replies) {
    auto lastStar = [&](const std::string& command) {
        link_.Send(command);
        link_.WaitSeconds(0.2);
        return link_.WaitLastStar().text;
    };
    return run([&] {
        replies.first = lastStar("-1!");
        lastStar("4096T");
        for (const char* command : {"24V", "2V", "0W", "1H", "0D", "3O", "5K", "3000P", "8000R"}) {
            link_.Send(command);
            link_.WaitWholeStar();
        }
        replies.stored = lastStar(std::string(kStoreEnableNumber) + "e");
        lastStar(reference + "e");
        link_.Send("-15?");
        link_.WaitSeconds(0.2);
        replies.reference = ReferenceReadBack(link_.WaitReadBack().text);
    });
}

ControllerResult Controller::Park() {
    return run([&] {
        link_.Send("1H");
        link_.WaitWholeStar();
    });
}

ControllerResult Controller::StopAndPark(const std::function<void()>& stopped) {
    return run([&] {
        link_.ReadInput();
        for (const char* command : {"Z", "I", "1H"}) {
            link_.Send(command);
            link_.WaitWholeStar();
            if (command[0] == 'Z' && stopped) stopped();
        }
    });
}

ControllerResult Controller::Stop() {
    return run([&] {
        link_.ReadInput();
        link_.Send("Z");
        link_.WaitWholeStar();
    });
}

ControllerResult Controller::MirrorLockUp() {
    return run([&] {
        const char* pattern[] = {"522D", "526D", "520D", "522D", "526D", "520D"};
        for (int i = 0; i < 6; ++i) {
            link_.Send(pattern[i]);
            if (i < 5) link_.WaitSeconds(0.2);
        }
        // Each output command is answered with "*". Left in the input they
        // would run into the move's "*", and the whole-star wait that follows
        // would never see it on its own.
        link_.WaitStars(6);
    });
}

ControllerResult Controller::Turn(long long steps) {
    return run([&] {
        // A move command holds at most 16 bits of steps.
        while (steps != 0) {
            const long long part = std::clamp(steps, -30000LL, 30000LL);
            link_.Send(std::to_string(part) + "S");
            link_.WaitWholeStar();
            link_.Send("I");
            link_.WaitWholeStar();
            steps -= part;
        }
    });
}

ControllerResult Controller::SendClosing() {
    return run([&] { link_.Send("0W 0D"); });
}

}  // namespace korva::turntable
