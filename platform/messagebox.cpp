// SPDX-License-Identifier: GPL-3.0-or-later
#include "messagebox.h"

#include "titlebar.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHash>
#include <QIcon>
#include <QMessageBox>

namespace {

// The icons of the standard buttons, one of each for the program's life.
// The style makes new icons each time a message box sets its buttons, and
// the first drawing of a new icon puts its picture into the toolkit's pixmap
// cache under a key of its own, which nothing asks for again: a kilobyte or
// more for every message shown, kept until the cache is full (10 MiB). Every
// box shows the icons its first box of that button was given instead.
QHash<int, QIcon> *keptIcons = nullptr;

// Gives the box its standard buttons, with the icons kept for them.
void setStandardButtons(QMessageBox &box, QMessageBox::StandardButtons buttons)
{
    box.setStandardButtons(buttons);
    if (!keptIcons) {
        keptIcons = new QHash<int, QIcon>;
        // Gone with the application, before the toolkit's pictures are.
        qAddPostRoutine([] {
            delete keptIcons;
            keptIcons = nullptr;
        });
    }
    for (QAbstractButton *button : box.buttons()) {
        const int which = box.standardButton(button);
        const auto kept = keptIcons->constFind(which);
        if (kept == keptIcons->constEnd())
            keptIcons->insert(which, button->icon());
        else
            button->setIcon(*kept);
    }
}

} // namespace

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
        setStandardButtons(box, QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
    }
    setStandardButtons(box, QMessageBox::Ok);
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
