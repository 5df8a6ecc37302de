// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Scripted stand-ins for the platform services, for tests: a random source that
// plays back given numbers, a beeper that counts, message boxes that record
// every request and answer from a script. Each one installs itself while it
// lives and restores the program's own service when it goes.

#include "support/scriptedrandom.h"
#include "support/standin.h"
#include "platform/beeper.h"
#include "platform/messagebox.h"
#include "platform/settingsstore.h"

#include <QList>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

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
