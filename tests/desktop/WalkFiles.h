#pragma once
// The files a walk's folder holds for VQX to be handed by a second start, as a user's folder
// holds them: a project kept there from another folder (its file names that folder, its line is
// the walk's motors), a source, a monitor and a chart.

#include <string>
#include <vector>

namespace desk {

// Writes them under `home` (the project's other folder is home/elsewhere); `link` is the motors'
// device. Returns the files written.
std::vector<std::string> WriteWalkFiles(const std::string& home, const std::string& link);

} // namespace desk
