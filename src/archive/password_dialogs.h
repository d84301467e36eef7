#pragma once
// The dialogs that ask for an invoice file's password: when the file is
// opened, and when it is set, changed or removed from its window.

#include <string>

namespace vardo {

// True when the file may be opened: it has no password, or the person typed it.
bool PASSWD(const std::string& file);
// Sets, changes or removes the password.
void PASSWD2(const std::string& file);
// True when the person types the same password again.
bool PASSWD3(const std::string& first);

} // namespace vardo
