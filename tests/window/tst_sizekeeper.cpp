// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/sizekeeper.h"

#include <QWidget>
#include <QtTest>

// The window system answers the program's new size with its old one, as a
// Wayland compositor's stale configure does: the keeper asks again for a
// moment, and leaves every other size alone.
class tst_SizeKeeper : public QObject
{
    Q_OBJECT

private slots:
    void answerOfTheWindowSystem_data();
    void answerOfTheWindowSystem();
};

namespace {
const QSize Before(400, 236);
const QSize Wanted(800, 636);
}

void tst_SizeKeeper::answerOfTheWindowSystem_data()
{
    QTest::addColumn<QList<QSize>>("answers");  // the sizes the window system gives, in turn
    QTest::addColumn<int>("momentMs");
    QTest::addColumn<QSize>("kept");

    QTest::newRow("the old size just after the change is taken back")
        << QList<QSize>{Before} << SizeKeeper::DefaultMomentMs << Wanted;
    QTest::newRow("so is the old size given twice")
        << QList<QSize>{Before, Before} << SizeKeeper::DefaultMomentMs << Wanted;
    QTest::newRow("a window system that keeps giving the old size has it in the end")
        << QList<QSize>(SizeKeeper::MaxRetries + 1, Before) << SizeKeeper::DefaultMomentMs << Before;
    QTest::newRow("another size stands")
        << QList<QSize>{QSize(500, 300)} << SizeKeeper::DefaultMomentMs << QSize(500, 300);
    QTest::newRow("the old size stands once the moment has passed") << QList<QSize>{Before} << 0 << Before;
}

void tst_SizeKeeper::answerOfTheWindowSystem()
{
    QFETCH(QList<QSize>, answers);
    QFETCH(int, momentMs);
    QFETCH(QSize, kept);

    QWidget window;
    window.resize(Before);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    SizeKeeper keeper(&window, momentMs);

    window.resize(Wanted);
    keeper.resized(Before, Wanted);
    QTRY_COMPARE(window.size(), Wanted);
    for (const QSize &answer : answers) {
        window.resize(answer);
        QTRY_COMPARE(window.size(), answer);
        // Whatever the keeper asks comes with the next turn of the event loop.
        QCoreApplication::processEvents();
    }
    QCOMPARE(window.size(), kept);
}

QTEST_MAIN(tst_SizeKeeper)
#include "tst_sizekeeper.moc"
