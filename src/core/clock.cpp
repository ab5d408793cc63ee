/*
 * Reads the system's clocks for the running program, and moves a hand-set pair of readings, one
 * wrapped at midnight and one not, for tests.
 */
#include "core/clock.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>

namespace korva::core {

double SystemClock::secondsOfDay() const {
    using namespace std::chrono;
    // Whole seconds and fraction come from this one reading, so they belong to the same instant:
    // 01:02:03.25 gives 3723.25.
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const double frac = duration<double>(now.time_since_epoch()).count() -
                        std::floor(duration<double>(now.time_since_epoch()).count());
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + frac;
}

double SystemClock::monotonic() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void SystemClock::sleep(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

double TestClock::secondsOfDay() const {
    // day_ itself runs on past midnight: 86390 advanced by 20 is stored as 86410 and read as 10.
    return std::fmod(day_.load(), 86400.0);
}

void TestClock::advance(double seconds) {
    day_.store(day_.load() + seconds);
    mono_.store(mono_.load() + seconds);
}

}  // namespace korva::core
