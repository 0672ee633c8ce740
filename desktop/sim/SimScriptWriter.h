#pragma once
// Writes the simulator's script (SimScript.h): the desktop game saves every level attempt in it,
// so that `kobrisk-sim --script` plays the attempt again. What parseSimScript reads back from
// formatSimScript is the same list of commands.

#include <string>
#include <vector>

#include "SimScript.h"

namespace kobrisk {

/// One command as its script line, without the newline ("120 swipe-down 6").
std::string formatSimCommand(const SimCommand& command);
/// The whole script: the comment lines first (each gets "# "), then the commands sorted by frame.
std::string formatSimScript(const std::vector<SimCommand>& commands, const std::vector<std::string>& comments = {});

}  // namespace kobrisk
