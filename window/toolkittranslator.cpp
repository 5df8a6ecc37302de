// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkittranslator.h"

#include <QLibraryInfo>
#include <QLocale>

ToolkitTranslator::ToolkitTranslator(QObject *parent) : QTranslator(parent) {}

bool ToolkitTranslator::ensureLoaded() const
{
    // Texts may be asked for from any thread.
    std::call_once(m_once, [this] {
        m_loaded = m_file.load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    });
    return m_loaded;
}

QString ToolkitTranslator::translate(const char *context, const char *sourceText, const char *disambiguation,
                                     int n) const
{
    if (!ensureLoaded())
        return {};
    return m_file.translate(context, sourceText, disambiguation, n);
}

bool ToolkitTranslator::isEmpty() const
{
    // Not read yet: nothing translated so far, and nothing to announce.
    return !m_loaded || m_file.isEmpty();
}
