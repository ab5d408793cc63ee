#pragma once

#include <atomic>

namespace korva::core {

// Time as the program sees it. Every wait and delay is measured on the
// monotonic clock; the seconds-of-day reading is only for what is shown and
// stored (run start in Form2.Text20).
class Clock {
  public:
    virtual ~Clock() = default;
    // Seconds since local midnight, with a fractional part.
    virtual double secondsOfDay() const = 0;
    // Seconds on a clock that never goes back and does not restart at midnight.
    virtual double monotonic() const = 0;
    // Gives up the processor for about `seconds`; the test clock advances instead.
    virtual void sleep(double seconds) = 0;
};

class SystemClock final : public Clock {
  public:
    double secondsOfDay() const override;
    double monotonic() const override;
    void sleep(double seconds) override;
};

// A clock that moves only when told to (or when slept on), so a 25-second
// delay takes no real time in a test. Safe to read from another thread.
class TestClock final : public Clock {
  public:
    explicit TestClock(double startSecondsOfDay = 36000.0) : day_(startSecondsOfDay) {}
    double secondsOfDay() const override;
    double monotonic() const override { return mono_.load(); }
    void sleep(double seconds) override { advance(seconds); }
    void advance(double seconds);

  private:
    std::atomic<double> day_;
    std::atomic<double> mono_{1000.0};
};

}  // namespace korva::core
