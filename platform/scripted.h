#pragma once

// Scripted stand-ins for the platform services, for tests: a random source that
// plays back given numbers, a beeper that counts, message boxes that record
// every request and answer from a script. Each one installs itself while it
// lives and restores the program's own service when it goes.

#include "beeper.h"
#include "messagebox.h"
#include "randomsource.h"

#include <QList>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

class ScriptedRandom : public RandomSource
{
public:
    explicit ScriptedRandom(Single fallback = 0.999f);
    ~ScriptedRandom() override;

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

class CountingBeeper : public Beeper
{
public:
    CountingBeeper();
    ~CountingBeeper() override;
    void beep() override;

    int count = 0;
    std::function<void()> onBeep;
};

class ScriptedMessageBoxes : public MessageBoxes
{
public:
    ScriptedMessageBoxes();
    ~ScriptedMessageBoxes() override;
    MessageAnswer show(const MessageRequest &request) override;

    // Answers given in order; with none left, Yes to a question and OK otherwise.
    std::deque<MessageAnswer> answers;
    QList<MessageRequest> shown;
    // Called while the "box" is open, before it answers.
    std::function<void(const MessageRequest &)> whileOpen;

    QStringList texts() const;
};
