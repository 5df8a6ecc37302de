// SPDX-License-Identifier: GPL-3.0-or-later
#include "scriptedrandom.h"

// Plays back queued draws first in, first out, and gives the fallback whenever the queue is empty.
ScriptedRandom::ScriptedRandom(Single fallback) : m_fallback(fallback) {}

void ScriptedRandom::push(std::initializer_list<Single> values)
{
    m_values.insert(m_values.end(), values.begin(), values.end());
}

void ScriptedRandom::push(Single value, int count)
{
    for (int i = 0; i < count; ++i)
        m_values.push_back(value);
}

void ScriptedRandom::pushLayout(const QStringList &rows)
{
    // Left to right within a row: "B." queues 0, then 0.999.
    for (const QString &row : rows)
        for (QChar ch : row)
            m_values.push_back(ch == QLatin1Char('B') ? 0.0f : 0.999f);
}

Single ScriptedRandom::next()
{
    // Fallback draws count too, so draws can exceed the number of values pushed.
    ++draws;
    if (m_values.empty())
        return m_fallback;
    const Single v = m_values.front();
    m_values.pop_front();
    return v;
}
