// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/scripted.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// Writes an INI store file as an administrator would, and makes the program
// read its machine settings from it while the fixture lives.
class IniFixture
{
public:
    IniFixture(const QString &path, const QByteArray &text) : m_path(path), m_settings(path)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            m_written = f.write(text) == text.size();
    }

    IniFixture(const IniFixture &) = delete;
    IniFixture &operator=(const IniFixture &) = delete;

    bool written() const { return m_written; }
    const QString &path() const { return m_path; }

private:
    QString m_path;
    IniSettings m_settings;
    bool m_written = false;
};
