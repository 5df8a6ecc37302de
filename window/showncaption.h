// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A caption as it shows, for assistive technology: "&&" shows one "&", and a
// lone "&" marks the access key and does not show.
inline QString shownCaption(const QString &caption)
{
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        shown += caption[i];
    }
    return shown;
}
