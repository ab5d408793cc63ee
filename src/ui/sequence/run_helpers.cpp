#include "ui/sequence/run_helpers.h"

#include <cmath>

#include "core/clock.h"
#include "core/vb.h"
#include "ui/widgets/fields.h"

namespace korva {

void TimedWait(Clock& clock, double seconds, TextField* elapsedCell) {
    const double start = clock.monotonic();
    for (;;) {
        const double passed = clock.monotonic() - start;
        if (elapsedCell) elapsedCell->SetText(SecondsText(passed));
        if (passed >= seconds) return;
        // Short sleeps keep the cell moving without spinning a core.
        const double left = seconds - passed;
        clock.sleep(left < 0.02 ? left : 0.02);
    }
}

std::string SecondsText(double seconds) {
    return NumberText(std::round(seconds * 100.0) / 100.0);
}

void AddOne(TextField& field) {
    field.SetText(std::to_string(static_cast<long>(Val(field.Text())) + 1));
}

}  // namespace korva
