// SPDX-License-Identifier: GPL-3.0-or-later
#include "messagebox.h"

#include "titlebar.h"

#include <QMessageBox>

MessageAnswer MessageBoxes::show(const MessageRequest &request)
{
    QMessageBox box(request.parent);
    box.setIcon(QMessageBox::NoIcon);
    box.setWindowTitle(request.title);
    box.setText(request.text);
    box.setTextFormat(Qt::PlainText);
    platform::fitTitleBar(&box);
    if (!request.details.isEmpty())
        box.setDetailedText(request.details);
    if (request.buttons == MessageRequest::Buttons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return MessageAnswer::Ok;
}

namespace platform {
void inform(QWidget *parent, const QString &text, const QString &title, const QString &details)
{
    messageBoxes().show({parent, text, title, MessageRequest::Buttons::Ok, details});
}

bool askYesNo(QWidget *parent, const QString &text, const QString &title)
{
    return messageBoxes().show({parent, text, title, MessageRequest::Buttons::YesNo, {}})
           == MessageAnswer::Yes;
}
} // namespace platform
