// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/sizekeeper.h"

#include <QWidget>
#include <QtTest>

// The window system answers the program's sizes with sizes of its own, as a
// Wayland compositor's configure events do: one the window had before is a
// stale word, and the keeper asks again for the size it holds; one the
// window never had is the player's (a drag of the border), and stands.
class tst_SizeKeeper : public QObject
{
    Q_OBJECT

private slots:
    void answerOfTheWindowSystem_data();
    void answerOfTheWindowSystem();
};

namespace {
const QSize Start(400, 236);
const QSize Board(800, 636);
const QSize Small(233, 96);
const QSize Dragged(517, 311);
constexpr int DragMs = 200;

// A step of the run: the program resizes the window (and tells the keeper),
// the window system gives the window a size, or time passes.
struct Step
{
    enum Kind { Program, WindowSystem, Pause } kind;
    QSize size;
    int ms = 0;
};
Step program(QSize size) { return {Step::Program, size}; }
Step answer(QSize size) { return {Step::WindowSystem, size}; }
Step pause(int ms) { return {Step::Pause, {}, ms}; }
}

Q_DECLARE_METATYPE(Step)

void tst_SizeKeeper::answerOfTheWindowSystem_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QSize>("kept");

    QTest::newRow("the size before the change, just after it, is taken back")
        << QList<Step>{program(Board), answer(Start)} << Board;
    QTest::newRow("so is the first size, long after the change")
        << QList<Step>{program(Board), pause(3 * DragMs), answer(Start), pause(3 * DragMs), answer(Start)} << Board;
    QTest::newRow("the first size after two changes is taken back to the second")
        << QList<Step>{program(Board), program(Small), answer(Start)} << Small;
    QTest::newRow("the first change's size after the second is taken back to the second")
        << QList<Step>{program(Board), program(Small), answer(Board)} << Small;
    QTest::newRow("what the program passed through on its way is taken back")
        << QList<Step>{answer(QSize(801, 236)), program(Board), answer(QSize(801, 236))} << Board;
    QTest::newRow("a window system that keeps giving the old size has it in the end")
        << QList<Step>{program(Board), answer(Start), answer(Start), answer(Start), answer(Start)} << Start;
    QTest::newRow("a size the window never had stands")
        << QList<Step>{program(Board), answer(Dragged)} << Dragged;
    QTest::newRow("a drag through new sizes that ends on an old one stands")
        << QList<Step>{program(Board), answer(Dragged), answer(QSize(450, 250)), answer(Start)} << Start;
    QTest::newRow("after a drag, an old size is taken back to the dragged one")
        << QList<Step>{program(Board), answer(Dragged), pause(3 * DragMs), answer(Start)} << Dragged;
    QTest::newRow("the program's size after a drag holds again")
        << QList<Step>{answer(Dragged), pause(3 * DragMs), program(Small), answer(Dragged)} << Small;
}

void tst_SizeKeeper::answerOfTheWindowSystem()
{
    QFETCH(QList<Step>, steps);
    QFETCH(QSize, kept);

    QWidget window;
    window.resize(Start);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    SizeKeeper keeper(&window, DragMs);

    for (const Step &step : steps) {
        switch (step.kind) {
        case Step::Program:
            window.resize(step.size);
            keeper.resized(step.size);
            break;
        case Step::WindowSystem:
            window.resize(step.size);
            QTRY_COMPARE(window.size(), step.size);
            break;
        case Step::Pause:
            QTest::qWait(step.ms);
            break;
        }
        // Whatever the keeper asks comes with the next turn of the event loop.
        QCoreApplication::processEvents();
    }
    QCOMPARE(window.size(), kept);
}

QTEST_MAIN(tst_SizeKeeper)
#include "tst_sizekeeper.moc"
