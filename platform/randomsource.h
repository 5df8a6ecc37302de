// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "service.h"
#include "types.h"

#include <cstdint>
#include <random>

// Source of pseudo-random Singles in [0, 1). The game draws one number per cell
// when it lays out a board; tests replace the source to lay out chosen boards.
class RandomSource
{
public:
    virtual ~RandomSource() = default;
    virtual void seedFromClock() = 0;
    virtual Single next() = 0;
};

// The generator used by the program: a Mersenne twister whose 24 high bits
// make an exactly representable float in [0, 1).
class ClockRandom : public RandomSource
{
public:
    void seedFromClock() override;
    void seed(std::uint32_t value) { m_engine.seed(value); }
    Single next() override;

private:
    std::mt19937 m_engine;
};

namespace platform {
using RandomService = Replaceable<RandomSource, ClockRandom>;
inline RandomSource &randomSource() { return RandomService::get(); }
}
