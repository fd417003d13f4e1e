// Track file paths at start-up.
#pragma once

#include <string>
#include <vector>

// The arguments after the program's name joined by single blanks, so that a
// path holding blanks may be given unquoted; empty when there are none.
std::string JoinArguments(const std::vector<std::string>& arguments);

// The track path start-up loads: a bare file name is looked for in the program
// folder; a name remembered on a floppy drive ("A:" or "B:") becomes the sample
// territory in the program folder. Anything else stands. The folder ends in '/'.
std::string ResolveTrackPath(const std::string& trackPath, const std::string& programFolder,
                             const std::string& sampleName);
