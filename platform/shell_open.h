// Asking the desktop to "open" a document, a folder or a web address with the
// program the user has for it.
#pragma once

#include <string>

// Failed: the desktop's opener could not be started.
enum class ShellOpenResult { Opened, FileNotFound, NoApplication, Failed };

// Whether a local document needs a program the desktop names for its type (a manual), or may go to whatever the
// desktop's opener falls back to (a log or a local web page goes to a browser).
enum class ShellViewer { AnyProgram, OfItsType };

// A local path is checked first (FileNotFound); a URL with a scheme goes to the desktop as it is.
ShellOpenResult ShellOpen(const std::string& pathOrUrl, ShellViewer viewer = ShellViewer::AnyProgram);

// The program the desktop names for a file's type (its desktop entry), empty when there is none.
std::string DesktopViewerFor(const std::string& path);
