// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/modaldialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <functional>

// A dialog handed to runModal runs modally over its owner, and is gone once
// runModal returns, however it was closed; its result comes back.
class tst_ModalDialog : public QObject
{
    Q_OBJECT

private slots:
    void runsModallyAndIsGoneOnceClosed_data();
    void runsModallyAndIsGoneOnceClosed();
};

using Ending = std::function<void(QDialog *)>;
// Makes the std::function type known to Qt's metatype system, through which addColumn and QFETCH
// store and check the column.
Q_DECLARE_METATYPE(Ending)

void tst_ModalDialog::runsModallyAndIsGoneOnceClosed_data()
{
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<int>("result");

    QTest::newRow("accepted") << Ending([](QDialog *d) { d->accept(); }) << int(QDialog::Accepted);
    QTest::newRow("rejected") << Ending([](QDialog *d) { d->reject(); }) << int(QDialog::Rejected);
    QTest::newRow("Escape") << Ending([](QDialog *d) { QTest::keyClick(d, Qt::Key_Escape); })
                            << int(QDialog::Rejected);
    QTest::newRow("closed by the window system") << Ending([](QDialog *d) {
        QCloseEvent close;
        // Sent to the QWindow, not the dialog, so that it takes the route of a close request from
        // outside. The window handle exists by now because the ending runs while the dialog is
        // shown.
        QCoreApplication::sendEvent(d->windowHandle(), &close);
    }) << int(QDialog::Rejected);
    // The deletion happens inside the modal loop, so runModal has to return Rejected with no
    // dialog left to ask.
    QTest::newRow("destroyed while it runs") << Ending([](QDialog *d) { d->deleteLater(); })
                                             << int(QDialog::Rejected);
}

void tst_ModalDialog::runsModallyAndIsGoneOnceClosed()
{
    QFETCH(Ending, ending);
    QFETCH(int, result);

    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    QPointer<QDialog> dialog = new QDialog(&owner);
    bool modalWhileOpen = false;
    bool visibleWhileOpen = false;
    // Queued before runModal blocks, so it fires inside the modal loop. The captured locals
    // outlive it because runModal returns only after the ending. The findings are kept in flags,
    // since a failing QVERIFY in here would leave only the lambda.
    QTimer::singleShot(0, dialog, [&] {
        modalWhileOpen = QApplication::activeModalWidget() == dialog;
        visibleWhileOpen = dialog->isVisible();
        ending(dialog);
    });

    QCOMPARE(platform::runModal(dialog), result);
    QVERIFY(modalWhileOpen);
    QVERIFY(visibleWhileOpen);
    QVERIFY(dialog.isNull());  // gone at once, not at the next turn of the event loop
    QVERIFY(owner.findChildren<QDialog *>().isEmpty());
}

QTEST_MAIN(tst_ModalDialog)
#include "tst_modaldialog.moc"
