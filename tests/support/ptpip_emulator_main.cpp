// ptpip-emulator: a PTP/IP camera on 127.0.0.1 to point the program (or any
// libgphoto2 client) at by hand:
//
//   ptpip-emulator --port 15740 &
//   korva-imaging --simulate --camera gphoto2 --camera-port ptpip:127.0.0.1:15740:15740

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/ptpip_emulator.h"

namespace {

// Turns the command line into two sets of settings, one fixed when the emulator is built and one
// of faults handed over just before it starts. The port path goes to stdout and errors go to
// stderr, so a script can read the path from the output. The main thread then sleeps until a
// signal handler sets a flag, and stops the emulator itself. The exit status is 2 for a bad
// command line, 1 when the emulator cannot start and 0 otherwise.
const char* kUsage =
    "Usage: ptpip-emulator [options]\n"
    "  --port N          listen on 127.0.0.1:N (default 15740; 0 picks a free port)\n"
    "  --generic         a plain PTP camera instead of an EOS body\n"
    "  --no-focus-drive  EOS: a lens that cannot be focused from the computer\n"
    "  --shots N         pictures that fit on the card (default 250)\n"
    "  --size WxH        size of the large JPEG pictures (default 600x400)\n"
    "  --slow-ms N       answer every operation N ms late\n"
    "  --no-picture      releases take no picture\n"
    "  --no-complete     generic: no CaptureComplete after a capture\n"
    "  --refuse          turn every connection away\n"
    "  --verbose         print each operation received\n";

// This is the type the C standard lets a signal handler write; volatile makes the wait loop read
// it afresh each time round.
volatile sig_atomic_t quit = 0;

void onSignal(int) {
    quit = 1;
}

// The whole text must be a number: "12x" fails because end stops at the x, "" because end never
// moves, and "-1" by its sign. out is written even on failure, so use it only after true.
bool number(const char* text, long& out) {
    char* end = nullptr;
    out = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && out >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace korva::ptpip;
    EmulatorOptions options;
    options.port = 15740;
    Faults faults;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        long v = 0;
        // A missing or bad value makes this condition false, and the option falls through to the
        // last branch, which reports it.
        if (a == "--port" && more && number(argv[i + 1], v) && v < 65536) {
            options.port = static_cast<std::uint16_t>(v);
            ++i;
        } else if (a == "--generic") {
            options.flavour = Flavour::Generic;
        } else if (a == "--no-focus-drive") {
            options.driveLens = false;
        } else if (a == "--shots" && more && number(argv[i + 1], v)) {
            options.shotsLeft = static_cast<std::uint32_t>(v);
            ++i;
        } else if (a == "--size" && more &&
                   std::sscanf(argv[i + 1], "%dx%d", &options.pictureWidth,
                               &options.pictureHeight) == 2 &&
                   options.pictureWidth > 0 && options.pictureHeight > 0) {
            ++i;
        } else if (a == "--slow-ms" && more && number(argv[i + 1], v)) {
            // slowOperation stays 0, so the delay applies to every operation.
            faults.slowMs = static_cast<std::int32_t>(v);
            ++i;
        } else if (a == "--no-picture") {
            faults.noPicture = true;
        } else if (a == "--no-complete") {
            faults.noCaptureComplete = true;
        } else if (a == "--refuse") {
            faults.refuse = true;
        } else if (a == "--verbose") {
            options.verbose = true;
        } else if (a == "--help" || a == "-h") {
            std::printf("%s", kUsage);
            return 0;
        } else {
            std::fprintf(stderr, "ptpip-emulator: bad option or value: %s\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    Emulator emulator(options);
    // Set before Start, so that even the first connection meets the faults.
    emulator.SetFaults(faults);
    std::string error;
    if (!emulator.Start(&error)) {
        std::fprintf(stderr, "ptpip-emulator: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", emulator.PortPath().c_str());
    // Stdout into a pipe is fully buffered; without the flush a waiting reader would not see the
    // path while the process sleeps.
    std::fflush(stdout);
    signal(SIGINT, onSignal);
    signal(SIGTERM, onSignal);
    while (!quit) pause();
    emulator.Stop();
    return 0;
}
