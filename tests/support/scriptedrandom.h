// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A random source that plays back given numbers, for tests: installed while it
// lives, the program's own source restored when it goes. Qt Core alone, like
// the rules it lays out boards for.

#include "support/standin.h"
#include "platform/randomsource.h"

#include <QStringList>
#include <deque>

class ScriptedRandom : public StandIn<platform::RandomService>
{
public:
    explicit ScriptedRandom(Single fallback = 0.999f);

    void push(std::initializer_list<Single> values);
    void push(Single value, int count = 1);
    // A layout, row by row: 'B' gives a draw of 0 (a bomb at any ratio), any
    // other character a draw of 0.999 (safe at any ratio below it).
    void pushLayout(const QStringList &rows);

    void seedFromClock() override { ++seeds; }
    Single next() override;

    int seeds = 0;
    int draws = 0;
    std::size_t pending() const { return m_values.size(); }

private:
    std::deque<Single> m_values;
    Single m_fallback;
};
