#pragma once

// gyra-sim's command line: the board, its speed, and faults to play at given
// commands, so a fault can be shown and tried by hand.
//
//   --fault lost[@N]             the reply to command N is not sent
//   --fault late=SECONDS[@N]     it comes SECONDS late
//   --fault split=LEN[,GAP][@N]  it is written LEN characters at a time, GAP
//                                seconds apart (0.1 when not given)
//   --fault garbage=TEXT[@N]     TEXT is sent instead of it
//   --fault stray=TEXT[@N]       TEXT is sent just before it
//   --fault vanish[@N]           the port closes when command N arrives
//   --fault stuck[@N]            command N is acknowledged but not run
//
// N counts the well-formed commands from 1 and is 1 when left out. TEXT may
// write a byte as \xHH; "\\" is a backslash.

#include <string>
#include <string_view>
#include <vector>

#include "sim/sim_options.h"

namespace korva::sim {

extern const char* const kSimUsage;

// The options of `args` (the arguments after the program's name); throws
// std::invalid_argument naming the option at fault. "--help" or "-h"
// anywhere sets `*help` and returns the defaults, reading nothing else.
SimOptions ParseSimArgs(const std::vector<std::string>& args, bool* help = nullptr);

// One --fault value; throws std::invalid_argument.
ScheduledFault ParseFault(std::string_view text);

}  // namespace korva::sim
