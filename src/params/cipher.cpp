#include "params/cipher.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vardo {

namespace {

using Bytes = std::string;

// Only the first 256 key bytes take part.
std::string_view usableKey(std::string_view key) { return key.substr(0, 256); }

unsigned char at(std::string_view s, size_t i) { return static_cast<unsigned char>(s[i]); }

// Positions 0..r-1 ordered by their key byte. The restart after every exchange
// fixes the order among equal key bytes, which the stored passwords depend on.
std::vector<size_t> orderTable(std::string_view key, size_t r) {
    std::vector<size_t> t(r);
    for (size_t i = 0; i < r; ++i) t[i] = i;
    for (size_t i = 0; i + 1 < r; ++i) {
        for (size_t j = i + 1; j < r;) {
            if (at(key, t[j]) < at(key, t[i])) {
                std::swap(t[i], t[j]);
                j = i + 1;
            } else {
                ++j;
            }
        }
    }
    return t;
}

// Within each block of the key's length (the last one may be shorter), byte k
// goes to position T[k]; `inverse` brings it back.
Bytes transpose(const Bytes& in, std::string_view key, bool inverse) {
    const size_t n = in.size();
    const size_t b = std::min(key.size(), n);
    Bytes out(n, '\0');
    auto block = [&](size_t start, size_t len) {
        std::vector<size_t> t = orderTable(key, len);
        for (size_t k = 0; k < len; ++k) {
            if (inverse)
                out[start + k] = in[start + t[k]];
            else
                out[start + t[k]] = in[start + k];
        }
    };
    size_t start = 0;
    for (; start + b <= n; start += b) block(start, b);
    if (start < n) block(start, n - start);
    return out;
}

// Rotates the group's bits by 3, first byte's top bit first: left, or right.
void rotateGroup(char* g, size_t len, bool left) {
    std::vector<unsigned char> old(g, g + len);
    for (size_t k = 0; k < len; ++k) {
        unsigned char value;
        if (left) {
            unsigned char next = old[(k + 1) % len];
            value = static_cast<unsigned char>((old[k] << 3) | (next >> 5));
        } else {
            unsigned char prev = old[(k + len - 1) % len];
            value = static_cast<unsigned char>((old[k] >> 3) | (prev << 5));
        }
        g[k] = static_cast<char>(value);
    }
}

void rotateAndAddKey(Bytes& data, std::string_view key, bool inverse) {
    const size_t m = key.size();
    for (size_t start = 0; start < data.size(); start += m) {
        size_t len = std::min(m, data.size() - start);
        char* g = data.data() + start;
        if (!inverse) rotateGroup(g, len, true);
        for (size_t k = 0; k < len; ++k) g[k] = static_cast<char>(at(key, k) ^ static_cast<unsigned char>(g[k]));
        if (inverse) rotateGroup(g, len, false);
    }
}

constexpr uint32_t kAdlerBase = 65521;

// An Adler-32 style sum over key bytes first..last, both running sums from 0.
uint32_t keySum(std::string_view key, long first, long last) {
    uint32_t s = 0, t = 0;
    for (long i = first; i <= last; ++i) {
        s = (s + at(key, static_cast<size_t>(i))) % kAdlerBase;
        t = (t + s) % kAdlerBase;
    }
    return t * 65536u + s;
}

uint32_t step(uint32_t x) {
    uint32_t low = ((x >> 16) * 225u) & 0xFFFFu;
    uint32_t high = static_cast<uint32_t>((x & 0xFFFFu) * 4293001441ull) >> 16;
    return (high << 16) | low;
}

// Its own inverse.
void addKeyStream(Bytes& data, std::string_view key) {
    const long m = static_cast<long>(key.size());
    uint32_t w[3] = {m < 2 ? 1u : keySum(key, 0, m - 3), m < 4 ? 1u : keySum(key, 2, m - 3),
                     m < 2 ? 1u : keySum(key, 1, m - 2)};
    for (uint32_t& x : w) x = step(x);
    for (size_t start = 0; start < data.size(); start += 12) {
        for (size_t k = 0; k < 12 && start + k < data.size(); ++k) {
            uint32_t word = w[k / 4];
            data[start + k] = static_cast<char>(static_cast<unsigned char>(data[start + k]) ^
                                                ((word >> (8 * (k % 4))) & 0xFFu));
        }
        if (start + 12 <= data.size())
            for (uint32_t& x : w) x = step(x);
    }
}

} // namespace

std::string CIFRA(std::string_view text, std::string_view key) {
    key = usableKey(key);
    Bytes data(text);
    if (data.empty() || key.empty()) return data;
    data = transpose(data, key, false);
    rotateAndAddKey(data, key, false);
    addKeyStream(data, key);
    return data;
}

std::string DECIFRA(std::string_view bytes, std::string_view key) {
    key = usableKey(key);
    Bytes data(bytes);
    if (data.empty() || key.empty()) return data;
    addKeyStream(data, key);
    rotateAndAddKey(data, key, true);
    return transpose(data, key, true);
}

} // namespace vardo
