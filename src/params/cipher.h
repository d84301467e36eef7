#pragma once
// The cipher that keeps the mail password of the electronic-invoice parameters
// out of plain sight in VARDO!.INI. It is a fixed byte-for-byte transform with a
// key (the program always passes kPasswordKey): a transposition in blocks of the
// key's length, a 3-bit rotation with the key added, and a key stream. The
// output is exactly as long as the input; any byte may come out.

#include <string>
#include <string_view>

namespace vardo {

inline constexpr std::string_view kPasswordKey = "TOLV48";

std::string CIFRA(std::string_view text, std::string_view key);
// Undoes CIFRA with the same key. An empty key leaves the bytes unchanged.
std::string DECIFRA(std::string_view bytes, std::string_view key);

} // namespace vardo
