// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/vorandelform.h"

#include "support/dialogopeners.h"
#include "support/shownmainwindow.h"
#include "support/windows.h"
#include "scores/scoresdialogbox.h"

#include <QAction>
#include <QDialog>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <functional>

// Every dialog and message box that the main window opens stands on it for
// the window system (its transient parent), which is how a Wayland
// compositor knows to show it over the main window, and carries the hints of
// a dialog. The message boxes here are the toolkit's own.
class tst_DialogOwners : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void modalWindowStandsOnTheMainWindow_data();
    void modalWindowStandsOnTheMainWindow();
    void scoreViewerStandsOnTheMainWindowWhileItShows();

private:
    std::unique_ptr<ShownMainWindow> m_scene;
    VorandelForm *m_form = nullptr;
};

void tst_DialogOwners::init()
{
    m_scene = std::make_unique<ShownMainWindow>();
    m_form = m_scene->form.get();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
}

void tst_DialogOwners::cleanup()
{
    m_form = nullptr;
    m_scene.reset();
}

void tst_DialogOwners::modalWindowStandsOnTheMainWindow_data()
{
    addOpenerColumns();
    addOpenerRow("the size dialog", opening::sizeDialog());
    addOpenerRow("the About box", opening::aboutBox());
    addOpenerRow("the identification at the end of a game with a score", opening::identification());
    addOpenerRow("the question before quitting", opening::quitQuestion());
    addOpenerRow("the report on unreadable tiles", opening::unreadableTiles());
}

void tst_DialogOwners::modalWindowStandsOnTheMainWindow()
{
    QFETCH(Opener, open);
    QFETCH(QString, title);

    // Looks at the modal window as soon as it shows, then cancels it.
    bool seen = false;
    QString seenTitle;
    QWindow *transientParent = nullptr;
    Qt::WindowFlags flags;
    QTimer look;
    look.setInterval(10);
    connect(&look, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || seen || !modal->windowHandle() || !modal->isVisible())
            return;
        seen = true;
        seenTitle = modal->windowTitle();
        transientParent = modal->windowHandle()->transientParent();
        flags = modal->windowFlags();
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
    });
    look.start();
    QTimer giveUp;
    giveUp.setSingleShot(true);
    connect(&giveUp, &QTimer::timeout, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    giveUp.start(5000);

    open(*m_form);

    QVERIFY2(seen, "no modal window showed");
    QCOMPARE(seenTitle, title);
    QCOMPARE(transientParent, m_form->windowHandle());
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(m_form->isVisible());  // cancelled, the main window stays
}

void tst_DialogOwners::scoreViewerStandsOnTheMainWindowWhileItShows()
{
    m_form->Consulter->trigger();
    ScoresDialogBox *viewer = windowOf<ScoresDialogBox>();
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    // No parent widget: it keeps the program running after the main window
    // has closed; yet the window system sees it stand on the main window.
    QVERIFY(!viewer->parentWidget());
    QCOMPARE(viewer->windowHandle()->transientParent(), m_form->windowHandle());
    QCOMPARE(viewer->windowFlags() & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(!(viewer->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

    m_form->hide();
    QCOMPARE(viewer->windowHandle()->transientParent(), nullptr);
    m_form->show();
    QCOMPARE(viewer->windowHandle()->transientParent(), m_form->windowHandle());
}

QTEST_MAIN(tst_DialogOwners)
#include "tst_dialogowners.moc"
