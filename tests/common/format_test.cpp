/*
 * Checks the text forms the program writes. Amounts and whole numbers use '.' between thousands
 * and ',' before decimals, and they must match the template formatter byte for byte. Settings
 * values and condition literals have their own text, bytes from the legacy code page are mapped,
 * amounts are rounded to cents, and text is converted between the code page and UTF-8. Each test
 * runs a table of rows, or generated values, through one function and compares exact strings.
 */
#include "platform/cp1252.h"
#include "common/format.h"
#include "common/numeric_template.h"
#include "common/round.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <iomanip>
#include <vector>

namespace vardo {
namespace {

std::string blanks(size_t n) {
    return std::string(n, ' ');
}

TEST(AmountText, WidthsSignsRoundingAndOverflow) {
    struct Row {
        bool blankZero;
        double value;
        int places;
        std::string expected;
    };
    const Row rows[] = {
        {false, 1234.5, 11, blanks(6) + "1.234,50"},
        {false, 1234.5, 13, blanks(9) + "1.234,50"},
        {false, 1234.5, 14, blanks(10) + "1.234,50"},
        {true, 1234.5, 13, blanks(9) + "1.234,50"},
        {false, 0, 14, blanks(14) + "0,00"},
        {true, 0, 14, blanks(18)},
        {true, 0.004, 11, blanks(14)}, // rounds to zero
        {false, 0.5, 11, blanks(10) + "0,50"},
        {false, -1234.5, 14, blanks(9) + "-1.234,50"},
        {false, -234.5, 14, blanks(11) + "-234,50"},
        {false, -99999999.99, 11, "-99.999.999,99"},
        {false, 0.005, 14, blanks(14) + "0,01"},
        {false, 1.005, 14, blanks(14) + "1,01"},
        {false, -2.675, 11, blanks(9) + "-2,68"},
        {false, 1234567.891, 11, blanks(2) + "1.234.567,89"},
        {false, 999999999.994, 11, "999.999.999,99"},
        {false, 999999999.995, 11, "***********,**"},
        {true, 1234567890, 11, "***********,**"},
        {false, -123456789, 11, "***********,**"}, // no place left for the sign
    };
    for (const auto& r : rows) {
        std::string got = r.blankZero ? EZSTR(r.value, r.places) : ENSTR(r.value, r.places);
        EXPECT_EQ(got, r.expected)
            << (r.blankZero ? "EZSTR(" : "ENSTR(") << r.value << ", " << r.places << ")";
        // Every result has a fixed width: places-2 whole digits, (places-3)/3 dots, and three
        // characters for the comma and cents. For 11 places that is 9+2+3 = 14, and for 14 places
        // 12+3+3 = 18.
        EXPECT_EQ(got.size(), r.places - 2 + (r.places - 3) / 3 + 3u);
    }
}

TEST(WholeNumberText, InvoiceNumbersAndGroups) {
    struct Row {
        double value;
        int places;
        std::string expected;
    };
    const Row rows[] = {
        {7, 3, "  7"},        {0, 3, "   "},       {999, 3, "999"},
        {1000, 3, "***"},     {2.5, 3, "  3"},     {-2.5, 3, " -3"},
        {1234, 6, "  1.234"}, {0.4, 6, blanks(7)}, {1234567, 9, "  1.234.567"},
    };
    for (const auto& r : rows) EXPECT_EQ(ZSTR(r.value, r.places), r.expected) << r.value;
    // Without a width the result is three characters wide, like places 3.
    EXPECT_EQ(ZSTR(12), " 12");
}

// The amount and number texts are written without their template; the
// template formatter stays the reference they must match byte for byte.
TEST(GroupedNumberText, SameAsTheTemplate) {
    const std::string templates[] = {"999", "999,999", "99,999,999", "99,999,999,999", "999,999,999,999,999"};
    std::vector<double> values = {0,       0.004,        -0.004,      0.005,         -0.005,         0.5,
                                  1.005,   -2.675,       2.675,       1234.5,        -1234.5,        99.995,
                                  999.5,   -999.5,       1000,        -99999999.99,  999999999.994,  999999999.995,
                                  1e11,    -1e11,        99999999999.99, 123456789012.345, 1e12, -1e12,
                                  1e15,    1e300,        -1e300,      4.0000000001,  0.015,          0.025};
    // Every cent from -20 to 20, and amounts that are sums of line amounts.
    for (int cents = -2000; cents <= 2000; ++cents) values.push_back(cents / 100.0);
    uint64_t seed = 12345;
    for (int i = 0; i < 5000; ++i) {
        // A 64-bit linear congruential step, so every run tests the same values.
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // The top 24 bits, divided by 2^24, give a fraction in [0,1). Scaled by 13 and shifted by
        // -2, it becomes an exponent in [-2,11), for magnitudes from 0.01 up to 1e11; the lowest
        // bit then picks the sign.
        const double magnitude = std::pow(10.0, static_cast<double>(seed >> 40) / (1 << 24) * 13.0 - 2.0);
        const double value = (seed & 1 ? -1 : 1) * magnitude;
        values.push_back(value);
        // Values sitting on half a cent, and three times a rounded amount with 22% added, as sums
        // of invoice lines produce.
        values.push_back(roundCents(value) + 0.005);
        values.push_back(3 * (std::round(value * 100) / 100) * 1.22);
    }
    for (const std::string& whole : templates) {
        // Drops the commas from the count. "999,999" is 7 characters minus 1 comma, giving 6 whole
        // places, and "999,999,999,999,999" is 19 minus 4, giving 15.
        const int wholePlaces = static_cast<int>(whole.size() - whole.size() / 4);
        for (int decimals = 0; decimals <= 2; ++decimals) {
            const std::string templ = whole + (decimals ? "." + std::string(static_cast<size_t>(decimals), '9') : "");
            for (double v : values)
                for (bool zeroBlank : {false, true}) {
                    // The leading "x" checks that appendGroupedNumber appends rather than
                    // overwrites. ASSERT stops at the first mismatch instead of repeating it for
                    // thousands of values.
                    std::string got = "x";
                    appendGroupedNumber(got, v, wholePlaces, decimals, zeroBlank);
                    ASSERT_EQ(got, "x" + formatNumeric(v, templ, true, zeroBlank))
                        << std::setprecision(17) << v << " in " << templ << (zeroBlank ? " blank zero" : "");
                }
        }
    }
}

TEST(SettingsText, EveryKindOfValue) {
    struct Row {
        Value value;
        std::string expected;
    };
    const Row rows[] = {
        {std::string("Rimessa diretta "), "Rimessa diretta "},
        {4.5, "4.5"},
        {22.0, "22"},
        {-0.25, "-0.25"},
        {0.0, "0"},
        {0.1 + 0.2, "0.3"},
        {1234567.0, "1234567"},
        {Date::ymd(2024, 3, 5), "05/03/2024"},
        {Date(), "  /  /    "},
        {true, ".T."},
        {false, ".F."},
        {std::monostate(), "NIL"},
    };
    for (const auto& r : rows) EXPECT_EQ(CVALTOCHAR(r.value), r.expected);
}

TEST(ConditionLiteral, TextsDatesNumbersAndEmptyValues) {
    struct Row {
        Value value;
        std::string expected;
    };
    const Row rows[] = {
        {std::string("ROSSI SRL"), "\"ROSSI SRL\""},
        {std::string("IL \"SOLE\""), "\"IL \"+[\"]+\"SOLE\"+[\"]"},
        {std::string("\""), "[\"]"},
        {Date::ymd(2024, 3, 5), "CTOD(\"05/03/2024\")"},
        {12.5, "12.5"},
        {3.0, "3"},
        {std::string(), "\"\""},
        {std::string("   "), "\"\""},
        {Date(), "\"\""},
        {0.0, "\"\""},
    };
    for (const auto& r : rows) EXPECT_EQ(MKSTR(r.value), r.expected);
}

TEST(LegacyAccents, OnlyTheSixBytesChange) {
    const std::pair<unsigned char, unsigned char> mapped[] = {
        {0x85, 0xE0}, {0x8A, 0xE8}, {0x82, 0xE9}, {0x8D, 0xEC}, {0x95, 0xF2}, {0x97, 0xF9}};
    // O2A is checked for all 256 bytes: the six mapped bytes take their new value and every other
    // byte maps to itself.
    for (int b = 0; b < 256; ++b) {
        unsigned char expected = static_cast<unsigned char>(b);
        for (auto [from, to] : mapped)
            if (from == b) expected = to;
        std::string in(1, static_cast<char>(b));
        EXPECT_EQ(O2A(in), std::string(1, static_cast<char>(expected))) << "byte " << b;
    }
    EXPECT_EQ(cp1252ToUtf8(O2A("Citt\x85 pi\x97 \x8A")), "Città più è");
}

TEST(Rounding, HalvesAwayFromZeroOnTheDecimalValue) {
    // 1.005 and 2.675 are stored just below the half yet still round up, since rounding follows
    // the decimal value.
    const std::pair<double, double> rows[] = {
        {25.245, 25.25}, {-2.675, -2.68}, {4.938, 4.94}, {1.005, 1.01}, {2.675, 2.68},
        {0.005, 0.01},   {-0.005, -0.01}, {0.0049, 0},   {-0.004, 0},   {0, 0},
    };
    for (auto [value, expected] : rows) EXPECT_EQ(roundCents(value), expected) << value;
    // -0.004 rounds to plus zero, not minus zero.
    EXPECT_FALSE(std::signbit(roundCents(-0.004)));
    EXPECT_EQ(roundHalfAway(2.5, 0), 3);
    EXPECT_EQ(roundHalfAway(-2.5, 0), -3);
}

// Every surcharge, VAT and withholding is an amount in cents times a whole percent:
// rounding the binary product must give what whole-cent arithmetic gives.
TEST(Rounding, PercentOfAmountsMatchesWholeCents) {
    int mismatches = 0;
    auto check = [&](int64_t cents) {
        const double amount = static_cast<double>(cents) / 100;
        for (int rate = 0; rate < 100; ++rate) {
            // Integer cents give the reference: (cents*rate + 50)/100 rounds half up. For 1 cent
            // at 50%, (50+50)/100 = 1 cent, so 0.01. The negative amount must give exactly minus
            // that.
            const double expected = static_cast<double>((cents * rate + 50) / 100) / 100;
            if (roundCents(amount * rate / 100) != expected ||
                roundCents(-amount * rate / 100) != -expected) {
                // Only the first five mismatches are reported, to keep the output short.
                if (++mismatches <= 5) ADD_FAILURE() << cents << " cents at " << rate << "%";
            }
        }
    };
    for (int64_t cents = 0; cents <= 100000; ++cents) check(cents);
    // Above 1000.00, amounts are sampled in steps of 9999991 cents up to 1e11 cents.
    for (int64_t cents = 100000; cents <= 100000000000; cents += 9999991) check(cents);
    EXPECT_EQ(mismatches, 0);
}

TEST(CodePage, EveryPrintableByteRoundTrips) {
    for (int b = 0x20; b <= 0xFF; ++b) {
        std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(utf8ToCp1252(cp1252ToUtf8(byte)), byte) << "byte " << b;
    }
    EXPECT_EQ(cp1252ToCodePoint(0x80), U'\u20AC');
    EXPECT_EQ(cp1252ToUtf8("\x80"), "\xE2\x82\xAC");
    EXPECT_EQ("€"_cp, "\x80");
    EXPECT_EQ("Sì"_cp, "S\xEC");
    // Each byte of a cut UTF-8 sequence becomes its own '?', while a whole character the code page
    // lacks becomes a single '?'.
    EXPECT_EQ(utf8ToCp1252("\xE2\x82"), "??");    // a cut sequence
    EXPECT_EQ(utf8ToCp1252("\xE4\xB8\xAD"), "?"); // a character the code page lacks
}

} // namespace
} // namespace vardo
