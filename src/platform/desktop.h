#pragma once
// What the program asks of the desktop beyond opening a file: the mail
// program, and a folder of the user's where files handed to it can wait.

#include <string>

namespace vardo::os {

// The program's folder in the user's cache folder (XDG_CACHE_HOME, else
// ~/.cache), with `sub` inside it, created when missing; without a closing
// "/". Empty when it cannot be had.
std::string userCacheFolder(const std::string& sub);
// Removes the files of a folder that were last changed more than `days` days ago.
void removeOldFiles(const std::string& folder, int days);
// Starts the desktop's mail program (xdg-email) on a new message with the
// file attached; false when there is no mail program to start.
bool mailWithDesktop(const std::string& path);

} // namespace vardo::os
