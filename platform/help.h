// The program's help: compressed help pages and their collection, built from the help pages and kept beside
// the program, shown in the program's one help window at a keyword of its index.
#pragma once

#include <string>

// The folder the help files are looked for in (with its trailing slash); the program's own folder until set.
void SetHelpFolder(const std::string& folder);
std::string HelpFolder();

// True when both help files are in the help folder.
bool HelpFilesPresent();

// True when the help window shows the file (a collection; relative: in the help folder) at the keyword, or
// at its contents for an empty keyword; false when the file cannot be read.
bool OpenHelp(const std::string& helpFile, const std::string& keyword);

// Closes the help window, if it is open (the program is closing).
void CloseHelp();

// A Help button: the program's help file at the keyword when help is available; false when it was not shown,
// and the caller tells the user so.
bool OpenProgramHelp(bool helpAvailable, const std::string& keyword);
