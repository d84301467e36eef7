/*
 * Keeps an invoice file's password as setting CFG_9999 in its .CFG file, scrambled by CRYPT, and
 * compares candidates without trailing blanks.
 */
#include "store/password.h"

#include "common/error.h"
#include "common/format.h"
#include "common/settings.h"

namespace vardo {

std::string CRYPT(const std::string& text) {
    if (trim(text).empty()) return text;
    std::string out = text;
    for (char& c : out) c = static_cast<char>(static_cast<unsigned char>(c) + 128);
    return out;
}

std::string GETPASSWD(const std::string& file) {
    SettingsScope scope;
    // A failed load is not raised here; the check below then finds no password.
    guarded([&] { scope.load(file + ".CFG"); });
    if (!settingExists("CFG_9999")) return {};
    return trimRight(CRYPT(asText(setting("CFG_9999"))));
}

bool HASPASSWD(const std::string& file) { return !GETPASSWD(file).empty(); }

bool ISPASSWD(const std::string& file, const std::string& candidate) {
    return GETPASSWD(file) == trimRight(candidate);
}

} // namespace vardo
