#pragma once

// Scripted stand-ins for the platform services, for tests: a random source that
// plays back given numbers, a beeper that counts, message boxes that record
// every request and answer from a script. Each one installs itself while it
// lives and restores the program's own service when it goes.

#include "platform/beeper.h"
#include "platform/messagebox.h"
#include "platform/randomsource.h"
#include "platform/settingsstore.h"

#include <QList>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

// The base of every stand-in: installs itself in the place of the service of
// Slot (a platform::Replaceable) while it lives.
template <class Slot>
class StandIn : public Slot::ServiceType
{
public:
    StandIn() { Slot::install(this); }
    ~StandIn() override
    {
        if (Slot::isInstalled(this))
            Slot::install(nullptr);
    }
    StandIn(const StandIn &) = delete;
    StandIn &operator=(const StandIn &) = delete;
};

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

class CountingBeeper : public StandIn<platform::BeeperService>
{
public:
    void beep() override;

    int count = 0;
    std::function<void()> onBeep;
};

class ScriptedMessageBoxes : public StandIn<platform::MessageBoxService>
{
public:
    MessageAnswer show(const MessageRequest &request) override;

    // Answers given in order; with none left, Yes to a question and OK otherwise.
    std::deque<MessageAnswer> answers;
    QList<MessageRequest> shown;
    // Called while the "box" is open, before it answers.
    std::function<void(const MessageRequest &)> whileOpen;

    QStringList texts() const;
};

// The machine's settings store replaced by an INI file while it lives.
class IniSettings
{
public:
    explicit IniSettings(const QString &iniFile) : m_store(iniFile) { platform::SettingsService::install(&m_store); }
    ~IniSettings()
    {
        if (platform::SettingsService::isInstalled(&m_store))
            platform::SettingsService::install(nullptr);
    }
    IniSettings(const IniSettings &) = delete;
    IniSettings &operator=(const IniSettings &) = delete;

private:
    const SettingsStore m_store;
};
