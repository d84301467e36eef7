/*
 * Reads and writes INI files as whole texts. Each call reads the file through readFile, splits it
 * into lines, finds the first section header whose name matches and, inside that section, the
 * first matching key line. Reads return the default on any miss and keep nothing between calls.
 * Writes check every key first, edit the line list in memory, rejoin it with CR LF and hand the
 * text to writeFileAtomic, so the file on disk changes only in that last step. Name matching trims
 * blanks and folds only the ASCII letters.
 */
#include "platform/profile.h"

#include "platform/os.h"

#include <optional>
#include <string_view>

namespace vardo::os {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Both sides are trimmed again because callers pass names as given: the key " Name " matches a
// line "name=1". Only A to Z fold, so bytes above 127 must match exactly.
bool sameName(std::string_view a, std::string_view b) {
    a = trimBlanks(a);
    b = trimBlanks(b);
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

bool isQuote(char c) {
    return c == '"' || c == '\'';
}

// Needs at least two characters and the same quote at both ends; a lone quote, or a single quote
// paired with a double one, does not count.
bool enclosedInQuotes(std::string_view s) {
    return s.size() >= 2 && isQuote(s.front()) && s.front() == s.back();
}

// Reading drops surrounding blanks and one pair of enclosing quotes, as the
// Windows profile functions do; such values are written inside double quotes
// so that they come back unchanged.
std::string storedForm(const std::string& value) {
    // A value with a leading blank, such as " x", is stored inside double quotes; a read trims the
    // outer blanks, removes that pair and returns " x" again. A value already in single quotes is
    // wrapped the same way, so only the added pair is removed. An empty value stays empty.
    bool needsQuotes = !value.empty() &&
                       (isBlank(value.front()) || isBlank(value.back()) || enclosedInQuotes(value));
    return needsQuotes ? "\"" + value + "\"" : value;
}

std::string readValue(std::string_view stored) {
    stored = trimBlanks(stored);
    // Only one pair is removed, and the length limit applies after that, so a longer value comes
    // back cut to its first 16383 bytes.
    if (enclosedInQuotes(stored)) stored = stored.substr(1, stored.size() - 2);
    return std::string(stored.substr(0, kProfileValueMax));
}

bool hasLineBreakOrNul(std::string_view s) {
    // The view is built with an explicit length of 3 so that the NUL byte is part of the set; a
    // plain two-character literal would stop at it.
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Names that would read back as something else (a section, a comment, part of
// the value) or break the line structure are refused.
bool storable(std::string_view section, std::string_view key, std::string_view value) {
    // The key is tested trimmed, as it is written and read back; the value is checked only for
    // line breaks and NUL.
    std::string_view k = trimBlanks(key);
    return !trimBlanks(section).empty() && !hasLineBreakOrNul(section) &&
           section.find(']') == std::string_view::npos && !k.empty() && !hasLineBreakOrNul(k) &&
           k.find('=') == std::string_view::npos && k.front() != '[' && k.front() != ';' &&
           !hasLineBreakOrNul(value);
}

// Lines without their ends; CR LF, bare LF and a last line without an end all read.
std::vector<std::string> splitLines(const std::string& text) {
    // Example: "a\r\nb\n" gives "a" and "b". A final line break adds no empty line, and empty text
    // gives no lines at all, which is what a write starts from when the file is missing.
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // Only a CR right before the LF is dropped; a CR anywhere else stays in the line.
        size_t stop = (end > start && text[end - 1] == '\r') ? end - 1 : end;
        lines.push_back(text.substr(start, stop - start));
        start = end + 1;
    }
    return lines;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    // Every line, the last one included, gets CR LF, so a rewritten file always ends with a line
    // break.
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

std::optional<std::string_view> sectionName(std::string_view line) {
    line = trimBlanks(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    line.remove_prefix(1);
    // Text after the closing bracket is ignored; with no bracket the rest of the line is the name,
    // so "[Main" still opens the section Main.
    return trimBlanks(line.substr(0, line.find(']')));
}

// Comments (";") and lines without "=" hold no key.
std::optional<std::string_view> keyName(std::string_view line) {
    std::string_view trimmed = trimBlanks(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[') return std::nullopt;
    size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    std::string_view name = trimBlanks(trimmed.substr(0, equals));
    if (name.empty()) return std::nullopt;
    return name;
}

std::string_view valueText(std::string_view line) {
    // Called only on lines keyName accepted, so the "=" is always found; the value keeps its
    // blanks here for readValue to trim.
    return line.substr(line.find('=') + 1);
}

// The lines after the header of the first section of that name, up to the next header.
struct SectionSpan {
    size_t header;
    size_t end;
};

std::optional<SectionSpan> findSection(const std::vector<std::string>& lines,
                                       std::string_view section) {
    // A later section with the same name is never seen by reads or writes; the span ends at the
    // next header line or at the end of the file.
    for (size_t i = 0; i < lines.size(); ++i) {
        auto name = sectionName(lines[i]);
        if (!name || !sameName(*name, section)) continue;
        size_t end = i + 1;
        while (end < lines.size() && !sectionName(lines[end])) ++end;
        return SectionSpan{i, end};
    }
    return std::nullopt;
}

// The first line of the key; later duplicates are ignored.
std::optional<size_t> findKey(const std::vector<std::string>& lines, SectionSpan span,
                              std::string_view key) {
    for (size_t i = span.header + 1; i < span.end; ++i) {
        auto name = keyName(lines[i]);
        if (name && sameName(*name, key)) return i;
    }
    return std::nullopt;
}

bool readLines(const std::string& path, std::vector<std::string>& lines) {
    std::string text;
    // Any read error, a missing file included, becomes false, which the getters turn into their
    // default.
    if (readFile(path, text) != Ok) return false;
    lines = splitLines(text);
    return true;
}

} // namespace

std::string getProfileString(const std::string& section, const std::string& key,
                             const std::string& def, const std::string& path) {
    std::vector<std::string> lines;
    if (!readLines(path, lines)) return def;
    auto span = findSection(lines, section);
    if (!span) return def;
    auto at = findKey(lines, *span, key);
    return at ? readValue(valueText(lines[*at])) : def;
}

std::vector<std::string> getProfileSection(const std::string& section, const std::string& path) {
    std::vector<std::string> names;
    std::vector<std::string> lines;
    if (!readLines(path, lines)) return names;
    auto span = findSection(lines, section);
    if (!span) return names;
    for (size_t i = span->header + 1; i < span->end; ++i) {
        auto name = keyName(lines[i]);
        if (!name) continue;
        bool seen = false;
        // Names are deduplicated without regard to case; the first spelling in the file is the one
        // returned.
        for (const auto& n : names) seen = seen || sameName(n, *name);
        if (!seen) names.emplace_back(*name);
    }
    return names;
}

SysError writeProfileString(const std::string& section, const std::string& key, const std::string& value,
                            const std::string& path) {
    return writeProfileStrings(section, {{key, value}}, path);
}

SysError writeProfileStrings(const std::string& section,
                             const std::vector<std::pair<std::string, std::string>>& keys,
                             const std::string& path) {
    // Every pair is checked before the file is read, so one bad key leaves the file unchanged.
    for (const auto& [key, value] : keys)
        if (!storable(section, key, value)) return OtherError;
    std::string text;
    SysError err = readFile(path, text);
    if (err != Ok && err != FileNotFound) return err; // never replace a file we could not read
    // A missing file starts from no lines, so the write creates it holding just this section.
    std::vector<std::string> lines = splitLines(text);
    for (const auto& [key, value] : keys) {
        std::string line = std::string(trimBlanks(key)) + "=" + storedForm(value);
        // The section and key are looked up again for each pair because earlier inserts shift line
        // indices; a second pair with the same key therefore replaces the line the first one
        // wrote.
        if (auto span = findSection(lines, section)) {
            if (auto at = findKey(lines, *span, key)) {
                lines[*at] = line;
            } else {
                // After the section's last non-blank line, so that a blank line
                // separating it from the next section stays where it is.
                size_t last = span->end - 1;
                while (last > span->header && trimBlanks(lines[last]).empty()) --last;
                // Example: header at 0, then "a=1" and an empty line before the next header at 3;
                // last starts at 2, steps back to 1, and the new key goes in at 2.
                lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last + 1), line);
            }
        } else {
            // A missing section is appended with its name as given; the following pairs find it
            // and are added after its last key.
            lines.push_back("[" + section + "]");
            lines.push_back(line);
        }
    }
    // Nothing reaches the disk before this call; its error, if any, is the result.
    return writeFileAtomic(path, joinLines(lines));
}

} // namespace vardo::os
