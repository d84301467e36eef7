#include <gtest/gtest.h>

#include <vector>

#include "params/cipher.h"

namespace vardo {
namespace {

std::string hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Worked out by hand-independent means (a separate implementation of the
// transform, run once); they pin the stored form of existing passwords.
TEST(Cipher, KnownValues) {
    struct Case {
        std::string text, cipher;
    } cases[] = {
        {"", ""},
        {"A", "95"},
        {"PASSWORD", "251d3df598e37230"},
        {"segreta123", "b4149c2c81c2c129456c"},
        {"abcdefghijklm", "b4a4bcbc11fa0bf10796a4a6b4"},
        {"Il mio 'segreto' di ", "d4eea4f5518a6b89d7649ededef3d10d9bc9047b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hex(CIFRA(c.text, kPasswordKey)), c.cipher) << c.text;
        EXPECT_EQ(DECIFRA(CIFRA(c.text, kPasswordKey), kPasswordKey), c.text) << c.text;
    }
}

// Every length from 0 to 40 crosses whole and short blocks of 6, groups of 6
// and partial key-stream groups of 12; every byte value takes part.
TEST(Cipher, EveryByteStringComesBack) {
    for (size_t n = 0; n <= 40; ++n) {
        for (int seed = 0; seed < 8; ++seed) {
            std::string text(n, '\0');
            for (size_t i = 0; i < n; ++i) text[i] = static_cast<char>((i * 37 + seed * 101 + n * 7) & 0xFF);
            std::string cipher = CIFRA(text, kPasswordKey);
            ASSERT_EQ(cipher.size(), n);
            if (n > 0) {
                EXPECT_NE(cipher, text);
            }
            ASSERT_EQ(DECIFRA(cipher, kPasswordKey), text) << "length " << n << " seed " << seed;
        }
    }
}

TEST(Cipher, OtherKeysComeBackToo) {
    const std::string text = "una password un po' lunga, 37 byte!!";
    for (std::string key : std::vector<std::string>{"K", "AB", "ABC", "ZZZZ", "chiave-lunga-con-ripetizioni", std::string(300, 'x')}) {
        EXPECT_EQ(DECIFRA(CIFRA(text, key), key), text) << key;
    }
    // Only the first 256 bytes of a key count.
    EXPECT_EQ(CIFRA(text, std::string(256, 'x') + "A"), CIFRA(text, std::string(256, 'x') + "B"));
}

} // namespace
} // namespace vardo
