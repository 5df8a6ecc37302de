// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "service.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

// Read-only access to the machine-wide settings tree in which other programs
// record where their tools live.
//
// On Windows this is the registry, read through QSettings' native format. On
// other systems it is an INI file of the system scope (QSettings, IniFormat,
// organisation "Vorandel", application "registry", e.g.
// /etc/xdg/Vorandel/registry.ini) holding the same keys and values; the root
// key is the first group and the key path follows it:
//
//     [HKEY_LOCAL_MACHINE]
//     SOFTWARE\Microsoft\Shared%20Tools\MSINFO\PATH=/usr/local/bin/systeminfo
//
// Key and value names are looked up ignoring case, as the registry does.
// An INI file has no value types of its own; the type is the one QSettings
// reads: plain text (quoted when it contains a comma) is a string,
// @Variant(...) of a 32-bit int or uint is a number, a comma-separated list or
// @ByteArray(...) is some other type.
class SettingsStore
{
public:
    // Handle of a root key, with the registry's own value.
    using KeyHandle = std::uint32_t;
    static constexpr KeyHandle LocalMachine = 0x80000002u;

    enum class ValueType { String, Number, Other };

    // A value as a registry query hands it over: its type and its data in the
    // system's 8-bit encoding. A string keeps a terminating NUL when it was
    // stored with one; a number is four bytes, least significant first; a
    // list is each entry followed by a NUL, then one more NUL.
    struct Value
    {
        ValueType type = ValueType::Other;
        QByteArray data;
        std::uint32_t number = 0;
    };

    // The store of this machine.
    SettingsStore();
    // An INI file at the given path, whatever the system.
    explicit SettingsStore(const QString &iniFile);
    ~SettingsStore();

    SettingsStore(const SettingsStore &) = delete;
    SettingsStore &operator=(const SettingsStore &) = delete;

    // Whether the key keyPath ("A\B\C") exists below the root.
    bool hasKey(KeyHandle root, const QString &keyPath) const;
    // The value valueName of that key; nothing when the key or value is missing.
    std::optional<Value> value(KeyHandle root, const QString &keyPath, const QString &valueName) const;

private:
    struct Impl;
    std::unique_ptr<const Impl> m;
};

namespace platform {
// The store the program reads: the machine's own.
using SettingsService = Replaceable<const SettingsStore>;
inline const SettingsStore &settingsStore() { return SettingsService::get(); }
}
