#pragma once
// The password of an invoice file as it is kept: lightly scrambled as CFG_9999
// in the file's settings file; an empty value means no password. The dialogs
// that ask for it are in archive/password_dialogs.h.

#include <string>

namespace vardo {

// What the person hears when the password typed is not the file's.
inline constexpr const char* kWrongPassword = "Password non corretta.";

// Scrambles or unscrambles (the same operation): every byte b becomes
// (b + 128) mod 256; an empty or all-blank text is returned unchanged.
std::string CRYPT(const std::string& text);
// The password of the invoice file (path without extension); empty when none.
std::string GETPASSWD(const std::string& file);
bool HASPASSWD(const std::string& file);
// True when the candidate without trailing blanks is the file's password.
bool ISPASSWD(const std::string& file, const std::string& candidate);

} // namespace vardo
