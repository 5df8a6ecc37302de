#include "window/vorandelform.h"

#include "support/scripted.h"
#include "support/windows.h"
#include "support/workdir.h"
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
    std::unique_ptr<WorkDir> m_work;
    std::unique_ptr<ScriptedRandom> m_random;
    std::unique_ptr<CountingBeeper> m_beeper;
    std::unique_ptr<VorandelForm> m_form;
};

using Opener = std::function<void(VorandelForm &)>;
Q_DECLARE_METATYPE(Opener)

void tst_DialogOwners::init()
{
    m_work = std::make_unique<WorkDir>();
    m_random = std::make_unique<ScriptedRandom>(0.9f);
    m_beeper = std::make_unique<CountingBeeper>();
    {
        ScriptedMessageBoxes startUp;  // takes the report of the missing tiles
        m_form = std::make_unique<VorandelForm>();
    }
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void tst_DialogOwners::cleanup()
{
    if (ScoresDialogBox *viewer = windowOf<ScoresDialogBox>())
        viewer->close();
    {
        ScriptedMessageBoxes quit;  // yes to the question of closing
        m_form.reset();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_beeper.reset();
    m_random.reset();
    m_work.reset();
}

void tst_DialogOwners::modalWindowStandsOnTheMainWindow_data()
{
    QTest::addColumn<Opener>("open");
    QTest::addColumn<QString>("title");
    QTest::newRow("the size dialog") << Opener([](VorandelForm &form) {
        form.EndGame();
        form.TailleMenuItem->trigger();
    }) << "Changer la taille de l'aire de jeu";
    QTest::newRow("the About box") << Opener([](VorandelForm &form) { form.AProposMenuItem->trigger(); })
                                   << "About Vorandel";
    QTest::newRow("the identification at the end of a game with a score") << Opener([](VorandelForm &form) {
        form.Score = 5;
        form.FinirMenuItem->trigger();
    }) << "Identification";
    QTest::newRow("the question before quitting") << Opener([](VorandelForm &form) { form.QuitterMenuItem->trigger(); })
                                                  << "Vorandel";
    QTest::newRow("the report on unreadable tiles") << Opener([](VorandelForm &form) { form.LoadTiles(); })
                                                    << "Vorandel";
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
