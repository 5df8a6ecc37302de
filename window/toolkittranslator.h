// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTranslator>

#include <atomic>
#include <mutex>

// The toolkit's own French texts (standard buttons, context menus), read
// from the toolkit's translation file the first time a text is asked for
// rather than when the program starts: the first window shows none of them.
// It counts as empty until then, so that installing it does not send every
// widget a change of language.
class ToolkitTranslator : public QTranslator
{
public:
    explicit ToolkitTranslator(QObject *parent = nullptr);

    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override;

    // Reads the file now, if it was not read yet; false when it cannot be read.
    bool ensureLoaded() const;

private:
    mutable std::once_flag m_once;
    mutable QTranslator m_file;
    mutable std::atomic<bool> m_loaded{false};
};
