#pragma once

#include <algorithm>

#include "core/clock.h"

namespace korva::camera {

// The session's settling waits (a zoom move, for one): the clock must have
// advanced by `seconds`. The event queue does not run meanwhile.
inline void WaitOnClock(core::Clock& clock, double seconds) {
    const double start = clock.monotonic();
    for (double left = seconds; left > 0; left = seconds - (clock.monotonic() - start))
        clock.sleep(std::min(left, 0.05));
}

}  // namespace korva::camera
