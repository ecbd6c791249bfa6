// Little-endian encoding of the daily log file's integers and UTF-16 units, independent of the
// host's byte order and of alignment.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace vesmar::le {

// Stores value in the next sizeof(T) bytes at out and returns the position after them.
template <typename T>
std::byte* Store(std::byte* out, T value) {
    auto bits = static_cast<std::make_unsigned_t<T>>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        out[i] = static_cast<std::byte>(bits & 0xFFu);
        bits = static_cast<std::make_unsigned_t<T>>(bits >> 8);
    }
    return out + sizeof(T);
}

// Reads a T from the sizeof(T) bytes at in; the caller has checked that they exist.
template <typename T>
T Load(const std::byte* in) {
    std::make_unsigned_t<T> bits = 0;
    for (std::size_t i = sizeof(T); i-- > 0;)
        bits = static_cast<std::make_unsigned_t<T>>((bits << 8) | std::to_integer<unsigned>(in[i]));
    return static_cast<T>(bits);
}

// Stores the units of text, two bytes each, and returns the position after them.
inline std::byte* StoreUnits(std::byte* out, std::u16string_view text) {
    if constexpr (std::endian::native == std::endian::little) {
        if (!text.empty()) std::memcpy(out, text.data(), text.size() * sizeof(char16_t));
        return out + text.size() * sizeof(char16_t);
    } else {
        for (const char16_t unit : text) out = Store(out, unit);
        return out;
    }
}

// Reads count units from the 2 * count bytes at in into out.
inline void LoadUnits(const std::byte* in, std::size_t count, char16_t* out) {
    if constexpr (std::endian::native == std::endian::little) {
        if (count != 0) std::memcpy(out, in, count * sizeof(char16_t));
    } else {
        for (std::size_t i = 0; i < count; ++i) out[i] = Load<char16_t>(in + 2 * i);
    }
}

}  // namespace vesmar::le
