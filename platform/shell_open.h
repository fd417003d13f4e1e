// Asking the desktop to "open" a document, a folder or a web address with the
// program the user has for it.
#pragma once

#include <functional>
#include <string>

// Failed: the desktop's opener could not be started.
enum class ShellOpenResult { Opened, FileNotFound, NoApplication, Failed };

// Whether a local document needs a program the desktop names for its type (a manual), or may go to whatever the
// desktop's opener falls back to (a log or a local web page goes to a browser).
// How long the desktop's opener of a document of its type is watched, and its name while it is: a child of the
// application, whose watch (a single-shot timer, its child) a test may hold or end.
inline constexpr int kOpenerWatchMs = 5000;
inline constexpr const char* kDesktopOpenerName = "DesktopOpener";

enum class ShellViewer { AnyProgram, OfItsType };

// A local path is checked first (FileNotFound); a URL with a scheme goes to the desktop as it is. A document of
// its type is Opened once the desktop's opener runs; when the opener then ends with an error within its first
// `kOpenerWatchMs` (the viewer it names failed at once, or is gone), `failedLater` is called with the opener's code.
// An end after that is the viewer closed, whatever its code.
ShellOpenResult ShellOpen(const std::string& pathOrUrl, ShellViewer viewer = ShellViewer::AnyProgram,
                          const std::function<void(int)>& failedLater = {});

// The program the desktop names for a file's type (its desktop entry), empty when there is none.
std::string DesktopViewerFor(const std::string& path);
