// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "service.h"

#include <QString>

class QWidget;

// Modal message boxes: a text, a title, OK alone or Yes and No (Yes the
// default), no icon, and details on request. Tests replace the
// implementation to answer by script.
struct MessageRequest
{
    enum class Buttons { Ok, YesNo };

    QWidget *parent = nullptr;
    QString text;
    QString title;
    Buttons buttons = Buttons::Ok;
    // Shown on request under the text ("Afficher les détails..."): what a
    // library said in its own words, for whoever investigates.
    QString details;
};

enum class MessageAnswer { Ok, Yes, No };

class MessageBoxes
{
public:
    virtual ~MessageBoxes() = default;
    virtual MessageAnswer show(const MessageRequest &request);
};

namespace platform {
using MessageBoxService = Replaceable<MessageBoxes>;
inline MessageBoxes &messageBoxes() { return MessageBoxService::get(); }

// Shorthands for the two forms the game uses.
void inform(QWidget *parent, const QString &text, const QString &title, const QString &details = {});
bool askYesNo(QWidget *parent, const QString &text, const QString &title);
}
