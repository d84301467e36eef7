/*
 * Converts between Windows-1252 bytes and UTF-8. Bytes below 0x80 and from 0xA0 up are their own
 * code points, and the 32 bytes in between go through kHigh in both directions. Decoding reads
 * each UTF-8 sequence by its lead byte and writes '?' for a broken sequence or a character the
 * code page cannot hold.
 */
#include "platform/cp1252.h"

#include <array>

namespace vardo {

namespace {

// Code points of bytes 0x80 to 0x9F, where Windows-1252 differs from Latin-1.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes at most three bytes, which is enough for every code point cp1252ToCodePoint returns.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char fromCodePoint(char32_t cp) {
    // Every other code point is searched for in kHigh, so only the ones listed there get a byte;
    // four-byte UTF-8 characters always end up as '?'.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    for (size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == cp) return static_cast<char>(0x80 + i);
    return '?';
}

} // namespace

char32_t cp1252ToCodePoint(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0) return kHigh[byte - 0x80];
    return byte;
}

std::string cp1252ToUtf8(std::string_view cp) {
    std::string out;
    appendCp1252AsUtf8(out, cp);
    return out;
}

void appendCp1252AsUtf8(std::string& out, std::string_view cp) {
    // Most texts are plain ASCII, the same bytes in both: each run of it is
    // copied whole, and only the other bytes converted one by one.
    while (!cp.empty()) {
        size_t ascii = 0;
        while (ascii < cp.size() && static_cast<unsigned char>(cp[ascii]) < 0x80) ++ascii;
        out.append(cp.data(), ascii);
        cp.remove_prefix(ascii);
        for (; !cp.empty() && static_cast<unsigned char>(cp.front()) >= 0x80; cp.remove_prefix(1))
            appendUtf8(out, cp1252ToCodePoint(static_cast<unsigned char>(cp.front())));
    }
}

std::string utf8ToCp1252(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        auto c = static_cast<unsigned char>(in[i]);
        // The lead byte tells how many continuation bytes follow: 0xC3 gives 1 and 0xE2 gives 2. A
        // stray continuation byte, or a byte from 0xF8 up, gives -1.
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        // A sequence cut short by the end of the input costs one '?' for its lead byte, and the
        // bytes after it are then read one at a time.
        if (extra < 0 || i + static_cast<size_t>(extra) >= in.size()) {
            out += '?';
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four.
        char32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            auto cc = static_cast<unsigned char>(in[i + k]);
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Only the lead byte is replaced and skipped, so the bad byte after it is read as the
        // start of a new sequence.
        if (!ok) {
            out += '?';
            ++i;
            continue;
        }
        out += fromCodePoint(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

} // namespace vardo
