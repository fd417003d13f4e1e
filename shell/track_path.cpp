/*
 * Turns the start-up arguments into one track path and decides where that track is read from. The
 * helpers accept both separators and recognise the A: and B: drive letters.
 */
#include "shell/track_path.h"

#include <cctype>

namespace {

// Files made on the old platform may name folders with '\'.
size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

// Only a path whose second character is ':' has a drive letter, and case is ignored, so
// "a:\\x.trk" and "B:x.trk" both count.
bool OnFloppyDrive(const std::string& path) {
  if (path.size() < 2 || path[1] != ':') return false;
  const char drive = static_cast<char>(std::tolower(static_cast<unsigned char>(path[0])));
  return drive == 'a' || drive == 'b';
}

}  // namespace

std::string JoinArguments(const std::vector<std::string>& arguments) {
  std::string joined;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) joined += ' ';
    joined += arguments[i];
  }
  return joined;
}

std::string ResolveTrackPath(const std::string& trackPath, const std::string& programFolder,
                             const std::string& sampleName) {
  // The floppy check comes first, so such a path becomes the sample even when it names folders. A
  // bare "x.trk" becomes programFolder + "x.trk".
  if (OnFloppyDrive(trackPath)) return programFolder + sampleName;
  if (LastSeparator(trackPath) == std::string::npos) return programFolder + trackPath;
  return trackPath;
}
