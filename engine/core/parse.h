// Reading a number from a word of text written by a person (a command line, a script): the
// whole word must be the number, and floating-point numbers must be finite.
#pragma once

#include <charconv>
#include <cmath>
#include <string_view>
#include <type_traits>

namespace iw {

template <class T>
bool parseNumber(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    T value{};
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    bool ok = !text.empty() && ec == std::errc() && ptr == end;
    if constexpr (std::is_floating_point_v<T>) ok = ok && std::isfinite(value);
    if (ok) out = value;
    return ok;
}

}  // namespace iw
