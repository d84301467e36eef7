/*
 * Reads and writes the electronic-invoice keys of the profile file. It turns the password between
 * its deciphered value in EinvoiceParams and the form kept in the file. Reading runs the stored
 * text through cipherFromStored and then DECIFRA. Writing runs CIFRA and then storedPassword, so
 * each chain undoes the other. The progressive is parsed by progressiveNumber, written on its own
 * by writeProgressive, and shown as five base-36 digits by progressiveCode.
 */
#include "params/einvoice_params.h"

#include "common/format.h"
#include "common/settings.h"
#include "params/cipher.h"
#include "platform/os.h"
#include "platform/profile.h"

#include <cstdio>

namespace vardo {

namespace {

const char* const kProgressiveKey = "ProgressivoInvio";

// A typed password has at most 20 characters and the cipher keeps the length,
// so a value written raw never exceeds 20 bytes. The hex form is always longer
// (padded with "."), which keeps the two forms apart: a file written with the
// raw value by an earlier release still reads as it did.
constexpr size_t kLongestRaw = 20;
constexpr size_t kHexFormWidth = 45;
const std::string kHexMark = "HEX:";

bool profileKeeps(const std::string& bytes) {
    // The three-character string is built with an explicit length so that it really contains the
    // NUL; a value is raw only when it is short and free of NUL, CR and LF.
    return bytes.size() <= kLongestRaw && bytes.find_first_of(std::string("\0\r\n", 3)) == std::string::npos;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

EinvoiceParams readEinvoiceParams() {
    EinvoiceParams p;
    for (size_t i = 0; i < kEinvoiceKeys.size(); ++i)
        p.values[i] = GETPVPROFSTRING(kEinvoiceSection, kEinvoiceKeys[i].name, "", kEinvoiceIni);
    p.values[FE_PASSWORD] = DECIFRA(cipherFromStored(p.values[FE_PASSWORD]), kPasswordKey);
    p.progressive = progressiveNumber(GETPVPROFSTRING(kEinvoiceSection, kProgressiveKey, "1", kEinvoiceIni));
    return p;
}

void writeEinvoiceParams(const EinvoiceParams& params) {
    for (size_t i = 0; i < kEinvoiceKeys.size(); ++i) {
        std::string value = trim(params.values[i]);
        // The password is trimmed like every other value before it is enciphered.
        if (i == FE_PASSWORD) value = storedPassword(CIFRA(value, kPasswordKey));
        WRITEPPROSTRING(kEinvoiceSection, kEinvoiceKeys[i].name, value, kEinvoiceIni);
    }
}

// Skips leading spaces only and takes one sign, then reads digits up to the first other character:
// " -7x" gives -7, while "abc" and "" give 0.
long progressiveNumber(std::string_view text) {
    size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos) return 0;
    bool negative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+') ++i;
    long n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (n > 1'000'000'000'000L) break; // far beyond five base-36 digits already
        n = n * 10 + (text[i] - '0');
    }
    return negative ? -n : n;
}

bool writeProgressive(long n) {
    return os::writeProfileString(kEinvoiceSection, kProgressiveKey, std::to_string(n),
                                  os::findCaseless(os::absolutePath(kEinvoiceIni))) == 0;
}

std::string progressiveCode(long n) {
    constexpr long kLimit = 36L * 36 * 36 * 36 * 36;
    if (n < 0 || n >= kLimit) return "*****";
    std::string code(5, '0');
    // Fills digits from the right and stops once n reaches 0, so the leading '0's remain. For
    // example, 37 = 1·36 + 1 gives "00011".
    for (int i = 4; i >= 0 && n > 0; --i, n /= 36) code[static_cast<size_t>(i)] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[n % 36];
    return code;
}

std::string storedPassword(const std::string& cipher) {
    if (profileKeeps(cipher)) return cipher;
    std::string out = kHexMark;
    for (unsigned char c : cipher) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", c);
        out += pair;
    }
    // Padding makes every hex form at least 45 characters long, well beyond kLongestRaw, even for
    // a one-byte cipher ("HEX:00").
    if (out.size() < kHexFormWidth) out.append(kHexFormWidth - out.size(), '.');
    return out;
}

std::string cipherFromStored(const std::string& stored) {
    // A value of twenty characters or fewer, or one without the "HEX:" mark, is raw and is
    // returned as it is.
    if (stored.size() <= kLongestRaw || stored.compare(0, kHexMark.size(), kHexMark) != 0) return stored;
    std::string_view hex = std::string_view(stored).substr(kHexMark.size());
    // Drops the '.' padding. When nothing but dots follows the mark, npos + 1 wraps to 0 and the
    // cipher comes out empty.
    hex = hex.substr(0, hex.find_last_not_of('.') + 1);
    if (hex.size() % 2 != 0) return stored;
    std::string bytes;
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = hexValue(hex[i]), lo = hexValue(hex[i + 1]);
        if (hi < 0 || lo < 0) return stored; // not the hex form after all
        bytes += static_cast<char>(hi * 16 + lo);
    }
    return bytes;
}

} // namespace vardo
