/*
 * Turns numbers and values into the fixed-width texts of screens, pages and settings files, and
 * supplies small text helpers. formatNumeric fills a picture template from the right with the
 * digits of the rounded value. appendGroupedNumber writes the same layout directly for common
 * widths and otherwise builds a template with groupedPlaces and calls formatNumeric. ZSTR, ENSTR
 * and EZSTR only choose its arguments. CVALTOCHAR and MKSTR both write numbers through numberText.
 * Every grouped or templated number is rounded with roundHalfAway before any digit is placed.
 */
#include "common/format.h"

#include <charconv>
#include <cmath>

#include "common/numeric_template.h"
#include "common/round.h"

namespace vardo {

namespace {

// k integer places grouped in threes from the right: "99,999,999".
std::string groupedPlaces(int places) {
    std::string out;
    for (int i = 0; i < places; ++i) {
        // Each character is inserted at the front, so the text grows right to left and a comma
        // lands before every third digit from the right: 4 places give "9,999".
        if (i > 0 && i % 3 == 0) out.insert(out.begin(), ',');
        out.insert(out.begin(), '9');
    }
    return out;
}

// Fixed-point text with "." whatever the C locale says (a desktop session may set
// one with a decimal comma).
std::string fixedText(double value, int decimals) {
    char buf[400]; // room for the widest double in fixed notation and its decimals
    // The precision argument fixes exactly `decimals` digits after the point; no terminator is
    // written, so the text ends at result.ptr.
    auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    return std::string(buf, result.ptr);
}

// Blank text, zero, the empty date and no value are written as an empty literal.
bool isEmptyLiteral(const Value& value) {
    switch (valueType(value)) {
    case 'C': return trimRight(asText(value)).empty();
    case 'N': return asNumber(value) == 0.0;
    case 'D': return asDate(value).empty();
    case 'L': return false;
    // Any other type, no value included, counts as empty.
    default: return true;
    }
}

} // namespace

std::string formatNumeric(double value, std::string_view templ, bool amountSeparators, bool zeroBlank) {
    const size_t point = templ.find('.');
    // Counts the digit places after the first "." only, so "999.99" gives 2; other characters
    // after it stay as the template has them.
    int decimals = 0;
    if (point != std::string_view::npos)
        for (size_t i = point + 1; i < templ.size(); ++i)
            if (templ[i] == '9' || templ[i] == '#') ++decimals;

    double rounded = roundHalfAway(value, decimals);
    // A value that becomes zero only through rounding, such as 0.004 with two decimals, also
    // blanks the field at the template's full width.
    if (zeroBlank && rounded == 0.0) return std::string(templ.size(), ' ');

    // The absolute value keeps the sign out of the digits; the sign is placed later in a blank
    // position.
    std::string digits = fixedText(std::fabs(rounded), decimals);
    std::string fraction;
    if (auto dot = digits.find('.'); dot != std::string::npos) {
        fraction = digits.substr(dot + 1);
        digits.resize(dot);
    }

    std::string out(templ);
    bool overflow = false;
    const size_t intEnd = point == std::string_view::npos ? templ.size() : point;
    // Integer places, right to left.
    size_t remaining = digits.size();
    // The `p-- > 0` form visits intEnd-1 down to 0 without wrapping the unsigned index.
    for (size_t p = intEnd; p-- > 0;) {
        char t = templ[p];
        if (t == '9' || t == '#') {
            // Places left of the last digit turn blank, which right-aligns the number; a separator
            // with no digits left of it turns blank too.
            out[p] = remaining > 0 ? digits[--remaining] : ' ';
        } else if (t == ',') {
            out[p] = remaining > 0 ? (amountSeparators ? '.' : ',') : ' ';
        }
    }
    // Leftover digits mean the integer part is wider than the template's places.
    if (remaining > 0) overflow = true;
    // The sign goes right before the first digit.
    if (!overflow && rounded < 0) {
        size_t first = out.find_first_of("0123456789");
        // The sign needs a blank right before the first digit; when every place is filled, as -123
        // in "999", the field overflows instead.
        if (first == std::string::npos || first == 0 || out[first - 1] != ' ')
            overflow = true;
        else
            out[first - 1] = '-';
    }
    // Decimal places.
    if (point != std::string_view::npos) {
        // With amountSeparators the roles swap: "," before the decimals and "." between groups, as
        // in 1.234,50.
        out[point] = amountSeparators ? ',' : '.';
        size_t next = 0;
        for (size_t p = point + 1; p < templ.size(); ++p)
            if (templ[p] == '9' || templ[p] == '#') out[p] = next < fraction.size() ? fraction[next++] : '0';
    }
    if (overflow) {
        // Every position but the decimal point becomes "*", so the field keeps its width.
        for (size_t p = 0; p < out.size(); ++p)
            if (p != point) out[p] = '*';
    }
    return out;
}

void appendGroupedNumber(std::string& out, double value, int wholePlaces, int decimals, bool zeroBlank) {
    // Lists print these by the hundred thousand: the text is written straight
    // from the rounded units. Whatever the quick way cannot write exactly (odd
    // widths, magnitudes where a double no longer holds every unit) goes
    // through the template, which gives the same text by definition.
    const double rounded = roundHalfAway(value, decimals);
    const double magnitude = std::fabs(rounded);
    constexpr double kExactUnits = 1e12;
    // The direct way covers 1 to 15 whole places and 0 to 2 decimals below 1e12, where the scaled
    // units stay exact in a double; NaN fails the negated test and goes through the template too.
    if (wholePlaces < 1 || wholePlaces > 15 || decimals < 0 || decimals > 2 || !(magnitude < kExactUnits)) {
        std::string templ = groupedPlaces(wholePlaces);
        // For example 5 whole places and 2 decimals give "99,999.99"; amountSeparators then writes
        // it as "99.999,99", as the direct way does.
        if (decimals > 0) templ += '.' + std::string(static_cast<size_t>(decimals), '9');
        out += formatNumeric(value, templ, true, zeroBlank);
        return;
    }
    // Digits, one separator per full group of three beyond the first, and the decimals with their
    // comma: 7 places and 2 decimals give 7 + 2 + 3 = 12.
    const size_t width = static_cast<size_t>(wholePlaces + (wholePlaces - 1) / 3) +
                         (decimals > 0 ? static_cast<size_t>(decimals) + 1 : 0);
    const size_t start = out.size();
    out.append(width, ' ');
    // The blanks are appended first, so a blanked zero is already the whole field.
    if (zeroBlank && rounded == 0.0) return;
    char* const text = out.data() + start;

    const double scale = decimals == 0 ? 1.0 : decimals == 1 ? 10.0 : 100.0;
    // For example 1234.5 with 2 decimals becomes 123450 units; the decimal digits are then taken
    // off the right.
    auto units = static_cast<unsigned long long>(std::llround(magnitude * scale));
    size_t at = width;
    for (int d = 0; d < decimals; ++d, units /= 10) text[--at] = static_cast<char>('0' + units % 10);
    // Without decimals comma equals width, a position the "*" loop never reaches.
    const size_t comma = decimals > 0 ? --at : width;
    if (decimals > 0) text[comma] = ',';
    int digits = 0;
    // A do-while, so zero still writes a single "0".
    do {
        if (digits > 0 && digits % 3 == 0) text[--at] = '.';
        text[--at] = static_cast<char>('0' + units % 10);
        units /= 10;
        ++digits;
    } while (units > 0 && digits < wholePlaces);
    // The sign needs a blank place before the first digit.
    const bool overflow = units > 0 || (rounded < 0 && digits == wholePlaces);
    if (overflow) {
        for (size_t p = 0; p < width; ++p)
            if (p != comma) text[p] = '*';
    } else if (rounded < 0) {
        // Here digits < wholePlaces, so the position before the first digit lies inside the field
        // and is still blank.
        text[at - 1] = '-';
    }
}

std::string ZSTR(double value, int places) {
    std::string out;
    appendGroupedNumber(out, value, places, 0, true);
    return out;
}

std::string ENSTR(double value, int places) {
    std::string out;
    // `places` includes the two decimals: ENSTR(x, 9) has 7 whole places and a width of 12.
    appendGroupedNumber(out, value, places - 2, 2, false);
    return out;
}

std::string EZSTR(double value, int places) {
    std::string out;
    appendGroupedNumber(out, value, places - 2, 2, true);
    return out;
}

std::string numberText(double value) {
    // Ten fixed decimals are written first, then trailing zeros and a bare point are cut: 4.5
    // gives "4.5000000000" and then "4.5".
    std::string s = fixedText(value, 10);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    // A small negative value, such as -1e-12, trims to "-0" and is written as "0".
    if (s == "-0") s = "0";
    return s;
}

std::string CVALTOCHAR(const Value& value) {
    switch (valueType(value)) {
    case 'C': return asText(value);
    case 'N': return numberText(asNumber(value));
    case 'D': return asDate(value).dmy();
    case 'L': return asBool(value) ? ".T." : ".F.";
    default: return "NIL";
    }
}

std::string MKSTR(const Value& value) {
    // Blank text, zero, an empty date and no value all give the empty literal "".
    if (isEmptyLiteral(value)) return "\"\"";
    switch (valueType(value)) {
    case 'C': {
        const std::string& text = asText(value);
        std::string out;
        size_t start = 0;
        // Each run between double quotes becomes a quoted piece, and each double quote becomes
        // ["], joined with "+": ab"c gives "ab"+["]+"c".
        while (start <= text.size()) {
            size_t quote = text.find('"', start);
            size_t end = quote == std::string::npos ? text.size() : quote;
            if (end > start) out += (out.empty() ? "" : "+") + ("\"" + text.substr(start, end - start) + "\"");
            if (quote == std::string::npos) break;
            out += (out.empty() ? "" : "+") + std::string("[\"]");
            start = quote + 1;
        }
        return out;
    }
    // A date becomes a CTOD call on its dd/mm/yyyy text.
    case 'D': return "CTOD(\"" + asDate(value).dmy() + "\")";
    case 'N': return numberText(asNumber(value));
    case 'L': return asBool(value) ? ".T." : ".F.";
    default: return "\"\"";
    }
}

std::string O2A(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        switch (static_cast<unsigned char>(c)) {
        case 0x85: c = static_cast<char>(0xE0); break; // à
        case 0x8A: c = static_cast<char>(0xE8); break; // è
        case 0x82: c = static_cast<char>(0xE9); break; // é
        case 0x8D: c = static_cast<char>(0xEC); break; // ì
        case 0x95: c = static_cast<char>(0xF2); break; // ò
        case 0x97: c = static_cast<char>(0xF9); break; // ù
        default: break;
        }
    }
    return out;
}

std::string trimRight(std::string_view text) {
    size_t end = text.find_last_not_of(' ');
    // An all-blank or empty text gives an empty string.
    return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

std::string trim(std::string_view text) {
    size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return {};
    return trimRight(text.substr(start));
}

std::string upper(std::string_view text) {
    std::string out(text);
    makeUpper(out);
    return out;
}

// Only a to z change; bytes above 127 stay as they are.
void makeUpper(std::string& text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

std::string padRight(std::string_view text, size_t width) {
    // Longer text is cut at `width`, shorter text is padded with blanks.
    std::string out(text.substr(0, std::min(width, text.size())));
    out.resize(width, ' ');
    return out;
}

} // namespace vardo
