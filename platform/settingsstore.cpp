// SPDX-License-Identifier: GPL-3.0-or-later
#include "settingsstore.h"

#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace {

// Empty for any root but LocalMachine, which openRoot turns into nullptr.
QString rootName(SettingsStore::KeyHandle root)
{
    switch (root) {
    case SettingsStore::LocalMachine:
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    default:
        return {};
    }
}

// Either slash separates and empty parts are dropped: "A\B//C" gives A, B, C. An empty path gives
// no parts, so openKey stays at the root.
QStringList keyComponents(const QString &keyPath)
{
    QString path = keyPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// The entry of names that matches name: the same spelling if there is one,
// otherwise the first that differs only in case.
QString findName(const QStringList &names, const QString &name)
{
    if (names.contains(name))
        return name;
    for (const QString &candidate : names)
        if (candidate.compare(name, Qt::CaseInsensitive) == 0)
            return candidate;
    return {};
}

// The lowest byte comes first whatever the machine's own order: 0x01020304 gives 04 03 02 01.
QByteArray littleEndian(std::uint32_t n)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    return bytes;
}

// Fills data for every type, but number only for integers. QSettings reads a plain INI entry as a
// string, so digits written there come out as String, not Number.
SettingsStore::Value toValue(const QVariant &v)
{
    SettingsStore::Value out;
    switch (v.metaType().id()) {
    case QMetaType::QString:
        out.type = SettingsStore::ValueType::String;
        out.data = v.toString().toLocal8Bit();
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
        out.type = SettingsStore::ValueType::Number;
        // A negative Int wraps to its 32-bit pattern: -1 becomes 4294967295.
        out.number = v.metaType().id() == QMetaType::Int ? static_cast<std::uint32_t>(v.toInt())
                                                         : static_cast<std::uint32_t>(v.toUInt());
        out.data = littleEndian(out.number);
        break;
    case QMetaType::QStringList:
        out.type = SettingsStore::ValueType::Other;
        // Each entry ends with a zero byte and one more closes the list: "a", "bc" gives a 0 b c 0
        // 0.
        for (const QString &entry : v.toStringList())
            out.data += entry.toLocal8Bit() + '\0';
        out.data += '\0';
        break;
    case QMetaType::QByteArray:
        out.type = SettingsStore::ValueType::Other;
        out.data = v.toByteArray();
        break;
    default:
        out.type = SettingsStore::ValueType::Other;
        out.data = v.toString().toLocal8Bit();
        break;
    }
    return out;
}

} // namespace

// Opens a fresh QSettings for each lookup and walks it down group by group; nullptr stands for a
// missing key all along the way.
struct SettingsStore::Impl
{
    QString iniFile;  // empty: the machine's own store

    // Settings positioned at the root key, or nullptr for an unknown root.
    std::unique_ptr<QSettings> openRoot(KeyHandle root) const
    {
        const QString name = rootName(root);
        if (name.isEmpty())
            return nullptr;
        if (iniFile.isEmpty()) {
#ifdef Q_OS_WIN
            return std::make_unique<QSettings>(name, QSettings::NativeFormat);
#else
            auto s = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::SystemScope,
                                                 QStringLiteral("Vorandel"), QStringLiteral("registry"));
            // With fallbacks on, QSettings would also search the organisation's general file, and
            // a key absent here could seem present.
            s->setFallbacksEnabled(false);
            return enterGroup(std::move(s), name);
#endif
        }
        auto s = std::make_unique<QSettings>(iniFile, QSettings::IniFormat);
        return enterGroup(std::move(s), name);
    }

    // Takes the settings over and hands them back one group deeper; without a match they are
    // destroyed here. The group is entered under its stored spelling, since INI names may be
    // case-sensitive.
    static std::unique_ptr<QSettings> enterGroup(std::unique_ptr<QSettings> s, const QString &name)
    {
        const QString found = findName(s->childGroups(), name);
        if (found.isEmpty())
            return nullptr;
        s->beginGroup(found);
        return s;
    }

    // Settings positioned at the key, or nullptr when it does not exist.
    std::unique_ptr<QSettings> openKey(KeyHandle root, const QString &keyPath) const
    {
        std::unique_ptr<QSettings> s = openRoot(root);
        for (const QString &part : keyComponents(keyPath)) {
            // Tested before each step, as the root or the previous part may not have been found.
            if (!s)
                return nullptr;
            s = enterGroup(std::move(s), part);
        }
        return s;
    }
};

SettingsStore::SettingsStore() : m(std::make_unique<const Impl>()) {}

SettingsStore::SettingsStore(const QString &iniFile) : m(std::make_unique<const Impl>(Impl{iniFile})) {}

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
SettingsStore::~SettingsStore() = default;

bool SettingsStore::hasKey(KeyHandle root, const QString &keyPath) const
{
    return m->openKey(root, keyPath) != nullptr;
}

// A missing key and a missing value both give nullopt; names match as in findName.
std::optional<SettingsStore::Value> SettingsStore::value(KeyHandle root, const QString &keyPath,
                                                         const QString &valueName) const
{
    const std::unique_ptr<QSettings> key = m->openKey(root, keyPath);
    if (!key)
        return std::nullopt;
    const QString found = findName(key->childKeys(), valueName);
    if (found.isEmpty())
        return std::nullopt;
    return toValue(key->value(found));
}
