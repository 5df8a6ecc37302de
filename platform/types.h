// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <limits>
#include <stdexcept>

// The game's two number types: board sizes, counters and cell codes are 16-bit
// signed whole numbers; mouse positions, the bomb ratio and drawing coordinates
// are 32-bit floats.
using Integer = std::int16_t;
using Single = float;

// Raised when 16-bit arithmetic leaves its range.
class IntegerOverflow : public std::overflow_error
{
public:
    IntegerOverflow() : std::overflow_error("16-bit integer overflow") {}
};

namespace int16 {

constexpr int Min = std::numeric_limits<Integer>::min();
constexpr int Max = std::numeric_limits<Integer>::max();

// Narrows a wider result to 16 bits, raising IntegerOverflow outside the range.
constexpr Integer checked(long long value)
{
    if (value < Min || value > Max)
        throw IntegerOverflow();
    return static_cast<Integer>(value);
}

constexpr Integer add(Integer a, Integer b) { return checked(static_cast<long long>(a) + b); }
constexpr Integer sub(Integer a, Integer b) { return checked(static_cast<long long>(a) - b); }
constexpr Integer mul(Integer a, Integer b) { return checked(static_cast<long long>(a) * b); }

// One less, but never below the 16-bit floor.
constexpr Integer decrementSaturated(Integer a) { return a == Min ? a : static_cast<Integer>(a - 1); }

} // namespace int16
