/*
 * Tests the e-invoice settings kept in the "Fattura elettronica" section of VARDO!.INI.
 * writeEinvoiceParams stores the values and readEinvoiceParams brings them back, with the password
 * passing through CIFRA and DECIFRA under kPasswordKey. passwordWhoseCipher searches for typeable
 * passwords whose cipher holds a byte an INI line handles badly, so the round trip is checked on
 * exactly those. Other tests cover a file holding the raw cipher, a missing file, and the
 * progressive number. That number is parsed by progressiveNumber, shown as a five-place code, and
 * stored by writeProgressive apart from the other keys.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>

#include "params/cipher.h"
#include "params/einvoice_params.h"
#include "support/work_folder.h"

namespace vardo {
namespace {

using test::readFileBytes;
using test::WorkFolder;
using test::writeFileBytes;

// A password one can type (letters, digits, signs, accented letters; no blank
// at either end) whose cipher has the shape `shape` gives it: the cipher is
// made first, of 1 to 20 bytes, and deciphered.
std::string passwordWhoseCipher(const std::function<void(std::string&, size_t)>& shape) {
    // A linear congruential generator with a fixed seed, so every run tries the same sequence of
    // ciphers. Each byte comes from bits 16 to 23 of the state.
    uint32_t state = 12345;
    for (size_t attempt = 0; attempt < 2000000; ++attempt) {
        // Lengths cycle 1, 2, ..., 20, 1, ... with the attempt number, so the cipher is never
        // empty.
        std::string cipher(1 + attempt % 20, '\0');
        for (char& c : cipher) {
            state = state * 1103515245u + 12345u;
            c = static_cast<char>(state >> 16);
        }
        // The shape is applied after the random fill, so the awkward byte is in the cipher that
        // actually gets deciphered.
        shape(cipher, attempt);
        std::string password = DECIFRA(cipher, kPasswordKey);
        // A password is kept only if it could be typed: no blank at either end, and every byte in
        // 0x20 to 0x7E or from 0xA0 up. This leaves out control bytes and 0x7F to 0x9F.
        bool typeable = password.front() != ' ' && password.back() != ' ';
        for (unsigned char c : password) typeable = typeable && ((c >= 0x20 && c < 0x7F) || c >= 0xA0);
        if (typeable) return password;
    }
    // After two million misses the test is marked failed but goes on with an empty password.
    ADD_FAILURE() << "no password found";
    return {};
}

TEST(EinvoiceParams, EveryAwkwardCipherComesBackThroughTheFile) {
    WorkFolder folder;
    struct Case {
        const char* what;
        std::function<void(std::string&, size_t)> shape;
    } cases[] = {
        {"NUL", [](std::string& c, size_t n) { c[n % c.size()] = '\0'; }},
        {"CR", [](std::string& c, size_t n) { c[n % c.size()] = '\r'; }},
        {"LF", [](std::string& c, size_t n) { c[n % c.size()] = '\n'; }},
        {"blank first", [](std::string& c, size_t) { c.front() = ' '; }},
        {"blank last", [](std::string& c, size_t) { c.back() = ' '; }},
        {"tab last", [](std::string& c, size_t) { c.back() = '\t'; }},
        {"in quotes", [](std::string& c, size_t) { c.front() = c.back() = '"'; }},
        {"like the hex form", [](std::string& c, size_t) { c.replace(0, std::min<size_t>(4, c.size()), "HEX:", std::min<size_t>(4, c.size())); }},
    };
    // Each case forces one troublesome byte or pattern into the cipher. NUL, CR and LF move
    // position with the attempt number (n % size), and "HEX:" overwrites as much of the start as
    // the cipher length allows, only "HE" for a two-byte cipher.
    for (const auto& c : cases) {
        std::string password = passwordWhoseCipher(c.shape);
        EinvoiceParams p;
        p.values[FE_PASSWORD] = password;
        // A second value is written so the check also sees that the password line leaves its
        // neighbour intact.
        p.values[FE_USERID] = "utente";
        writeEinvoiceParams(p);
        EinvoiceParams back = readEinvoiceParams();
        EXPECT_EQ(back[FE_PASSWORD], password) << c.what;
        EXPECT_EQ(back[FE_USERID], "utente") << c.what;
    }
    // The longest typed password, with blanks inside.
    EinvoiceParams p;
    // Twenty characters, the longest typed password, ending in a blank. The blanks inside survive,
    // while the trailing one is trimmed on write.
    p.values[FE_PASSWORD] = "a b c d e f g h i j ";
    writeEinvoiceParams(p);
    EXPECT_EQ(readEinvoiceParams()[FE_PASSWORD], "a b c d e f g h i j");
}

TEST(EinvoiceParams, RawValueOfAnEarlierFileStillReads) {
    WorkFolder folder;
    for (std::string password : {"PASSWORD", "segreta123", "A"}) {
        // A file with the cipher bytes stored straight after "Password=" must still read back to
        // the clear password.
        writeFileBytes(folder / "VARDO!.INI",
                       "[Fattura elettronica]\r\nPassword=" + CIFRA(password, kPasswordKey) + "\r\n");
        EXPECT_EQ(readEinvoiceParams()[FE_PASSWORD], password);
    }
}

TEST(EinvoiceParams, MissingFileReadsEmptyWithProgressiveOne) {
    WorkFolder folder;
    EinvoiceParams p = readEinvoiceParams();
    // With no file every value is empty and the progressive number starts at 1.
    for (const auto& v : p.values) EXPECT_EQ(v, "");
    EXPECT_EQ(p.progressive, 1);
}

TEST(EinvoiceParams, ProgressiveTextAndCode) {
    struct Case {
        const char* stored;
        long n;
        const char* code;
    } cases[] = {
        {"1", 1, "00001"},   {"10", 10, "0000A"},      {"35", 35, "0000Z"},    {"36", 36, "00010"},
        {"abc", 0, "00000"}, {" 12x", 12, "0000C"},     {"60466175", 60466175, "ZZZZZ"},
        {"60466176", 60466176, "*****"},                 {"-3", -3, "*****"},
    };
    // progressiveNumber reads a leading number, sign included, after blanks, and stops at the
    // first other character. So "abc" gives 0 and " 12x" gives 12. progressiveCode writes base 36
    // with digits 0-9 then A-Z in five places: 36 = 1×36 + 0 gives "00010", and 60466175 = 36^5 -
    // 1 gives "ZZZZZ". Anything from 36^5 up, or below 0, gives "*****".
    for (const auto& c : cases) {
        EXPECT_EQ(progressiveNumber(c.stored), c.n) << c.stored;
        EXPECT_EQ(progressiveCode(c.n), c.code) << c.stored;
    }
}

TEST(EinvoiceParams, WritesTheFifteenKeysInOrderTrimmed) {
    WorkFolder folder;
    EinvoiceParams p;
    p.values[FE_DENOMINAZIONE] = "  Studio Rossi  ";
    p.values[FE_CAP] = "00184";
    writeEinvoiceParams(p);
    // Keys come out in a fixed order, with each value trimmed at both ends and missing ones
    // written empty. The progressive number is not among them.
    EXPECT_EQ(readFileBytes(folder / "VARDO!.INI"),
              "[Fattura elettronica]\r\nDenominazione=Studio Rossi\r\nCognome=\r\nNome=\r\nIndirizzo=\r\n"
              "Localita=\r\nProvincia=\r\nCap=00184\r\nPartitaIva=\r\nCodiceFiscale=\r\nIBAN=\r\n"
              "Server SMTP=\r\nEmail mittente=\r\nEmail SDI=\r\nUserid=\r\nPassword=\r\n");
    // writeProgressive stores the progressive on its own and reports success.
    ASSERT_TRUE(writeProgressive(36));
    EXPECT_EQ(readEinvoiceParams().progressive, 36);
}

} // namespace
} // namespace vardo
