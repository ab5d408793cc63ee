/*
 * Turns the command line of gyra-sim into SimOptions and throws std::invalid_argument, with a
 * message fit for the user, on what it cannot read. ParseSimArgs walks the options and their
 * values and hands each --fault value to ParseFault, which splits it into kind, value and command
 * number. Both read numbers through one strict helper, and fault texts have their escapes resolved
 * before they are stored.
 */
#include "sim/sim_args.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <stdexcept>

namespace korva::sim {

const char* const kSimUsage =
    "usage: gyra-sim [--board 404|1200] [--pulses N] [--time-scale X] [--verbose]\n"
    "                [--fault KIND[=VALUE][@N]]...\n"
    "  faults, played at the Nth command (1 when @N is left out):\n"
    "    lost               its reply is not sent\n"
    "    late=SECONDS       its reply comes SECONDS late\n"
    "    split=LEN[,GAP]    its reply is written LEN characters at a time, GAP s apart\n"
    "    garbage=TEXT       TEXT is sent instead of its reply (\\xHH for a byte)\n"
    "    stray=TEXT         TEXT is sent just before its reply\n"
    "    vanish             the port closes, as an unplugged controller's does\n"
    "    stuck              the command is acknowledged but not run (a move leaves\n"
    "                       the table where it is)\n";

namespace {

// The whole text must be the number: "12x" stops early and is refused, as are an empty text, a
// leading space and a number too large for T. Writing !(value > 0) also refuses NaN, which
// compares false with everything.
template <typename T>
T positive(std::string_view what, std::string_view text) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !(value > 0) ||
        !std::isfinite(static_cast<double>(value)))
        throw std::invalid_argument(std::string(what) + " needs a positive number, not \"" +
                                    std::string(text) + "\"");
    return value;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Resolves the escapes of a fault's text: \x41 becomes 4 * 16 + 1 = 65, the letter A, and a
// doubled backslash becomes one. A backslash before anything else, or at the end, throws.
std::string unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '\\') {
            out += '\\';
            ++i;
        } else if (i + 3 < text.size() && text[i + 1] == 'x' && hexDigit(text[i + 2]) >= 0 &&
                   hexDigit(text[i + 3]) >= 0) {
            out += static_cast<char>(hexDigit(text[i + 2]) * 16 + hexDigit(text[i + 3]));
            // Skips three of the four characters; the loop's own step skips the last.
            i += 3;
        } else {
            throw std::invalid_argument("--fault: a backslash starts \\xHH or \\\\ only");
        }
    }
    return out;
}

}  // namespace

// For example, "split=3,0.5@7" gives pieces of 3 characters, 0.5 s apart, at command 7. Without
// "@N" the default atCommand stays.
ScheduledFault ParseFault(std::string_view text) {
    using Kind = ScheduledFault::Kind;
    ScheduledFault f;
    // "@N" ends the value when it is all digits; TEXT may hold "@" itself.
    if (const auto at = text.rfind('@'); at != std::string_view::npos) {
        // The last "@" decides: "stray=a@b" keeps its whole text, while "stray=a@5@2" sends "a@5"
        // at command 2. A text that itself ends in "@" and digits therefore needs an "@N" after
        // it.
        const std::string_view n = text.substr(at + 1);
        if (!n.empty() && n.find_first_not_of("0123456789") == std::string_view::npos) {
            // "@0" passes the digit test but is refused here, as commands count from 1.
            f.atCommand = positive<long>("--fault @", n);
            text = text.substr(0, at);
        }
    }
    // The first "=" splits, so the value may contain more of them. With none, substr takes the
    // whole text as the kind.
    const auto eq = text.find('=');
    const std::string_view kind = text.substr(0, eq);
    const bool hasValue = eq != std::string_view::npos;
    const std::string_view value = hasValue ? text.substr(eq + 1) : std::string_view{};
    // Refuses even an empty value, as in "lost=".
    const auto noValue = [&] {
        if (hasValue)
            throw std::invalid_argument("--fault " + std::string(kind) + " takes no value");
    };
    const auto needValue = [&] {
        if (!hasValue || value.empty())
            throw std::invalid_argument("--fault " + std::string(kind) + " needs a value");
    };
    if (kind == "lost") {
        noValue();
        f.kind = Kind::Lost;
    } else if (kind == "vanish") {
        noValue();
        f.kind = Kind::Vanish;
    } else if (kind == "stuck") {
        noValue();
        f.kind = Kind::Stuck;
    } else if (kind == "late") {
        needValue();
        f.kind = Kind::Late;
        f.seconds = positive<double>("--fault late", value);
    } else if (kind == "split") {
        needValue();
        f.kind = Kind::Split;
        const auto comma = value.find(',');
        // Without a comma the whole value is the length, and the gap is 0.1 s. "split=4," is
        // refused, because the empty gap is not a number.
        f.pieceLength = positive<std::size_t>("--fault split", value.substr(0, comma));
        f.seconds = comma == std::string_view::npos
                        ? 0.1
                        : positive<double>("--fault split gap", value.substr(comma + 1));
    } else if (kind == "garbage" || kind == "stray") {
        needValue();
        f.kind = kind == "garbage" ? Kind::Garbage : Kind::Stray;
        f.bytes = unescape(value);
    } else {
        throw std::invalid_argument("--fault: unknown fault \"" + std::string(kind) + "\"");
    }
    return f;
}

// A repeated --fault adds another fault; for the other options the last one given wins.
SimOptions ParseSimArgs(const std::vector<std::string>& args, bool* help) {
    SimOptions options;
    // A call for help anywhere on the line is answered before any value is judged.
    for (const std::string& arg : args) {
        // This matches even where the word stands as another option's value. The options returned
        // are then the defaults.
        if (arg == "--help" || arg == "-h") {
            if (help) *help = true;
            return options;
        }
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--verbose") {
            options.log = [](const std::string& line) { std::cerr << line << std::endl; };
            continue;
        }
        // Every option from here on takes a value, so a last argument without one is an error
        // whether or not its name is known.
        if (i + 1 >= args.size())
            throw std::invalid_argument("unknown option or missing value: " + arg);
        // The next argument is taken as the value whatever it looks like: "--board --verbose"
        // fails as a bad board.
        const std::string& value = args[++i];
        if (arg == "--board") {
            if (value == "404")
                options.board = BoardKind::Gyra404;
            else if (value == "1200")
                options.board = BoardKind::Gyra1200;
            else
                throw std::invalid_argument("--board takes 404 or 1200");
        } else if (arg == "--pulses") {
            options.pulsesPerTurn = positive<int>(arg, value);
        } else if (arg == "--time-scale") {
            options.timeScale = positive<double>(arg, value);
        } else if (arg == "--fault") {
            options.faults.push_back(ParseFault(value));
        } else {
            throw std::invalid_argument("unknown option: " + arg);
        }
    }
    return options;
}

}  // namespace korva::sim
