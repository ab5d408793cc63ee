#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korva::sim {

// One controller command as the board reads it: an optional sign, optional
// decimal digits and one command character ("4096T", "-15?", "+S", "X").
// The empty command (a lone space) has no command character.
struct Command {
    std::string text;    // the bytes as received; " " for the empty command
    char sign = 0;       // '+', '-' or 0
    std::string digits;  // may be empty
    char code = 0;       // command character; 0 for the empty command
    bool malformed = false;

    // The signed number, when digits are present and fit.
    std::optional<long long> number() const;
};

// Splits the controller's input stream into commands. Commands carry no
// terminator: a command ends at its command character, so a sign or digits at
// the end of one read wait for the rest in the next. A space separates two
// commands sent in one write ("0W 0D"); a read made only of spaces, with
// nothing pending, is one empty command per space. A sign, space or control
// byte that arrives in the middle of a number makes the text so far malformed.
class CommandParser {
  public:
    std::vector<Command> feed(std::string_view chunk);
    bool pending() const { return !partial_.text.empty(); }

  private:
    void rejectPartial(std::vector<Command>& out, char extra = 0);

    Command partial_;
};

}  // namespace korva::sim
