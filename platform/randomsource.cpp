// SPDX-License-Identifier: GPL-3.0-or-later
#include "randomsource.h"

#include <chrono>

void ClockRandom::seedFromClock()
{
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    std::seed_seq seq{static_cast<std::uint32_t>(ticks), static_cast<std::uint32_t>(ticks >> 32)};
    m_engine.seed(seq);
}

Single ClockRandom::next()
{
    // 24 bits fill a float's mantissa exactly, so the result is never 1.
    return static_cast<Single>(m_engine() >> 8) * (1.0f / 16777216.0f);
}
