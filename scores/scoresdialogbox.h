// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QPointer>

class QModelIndex;
class QPushButton;
class QTableView;
class QWindow;
class RecordBar;
class ScoresModel;

// The score viewer: the table of scores, best first, with a button that
// empties it. At most one viewer exists at a time; it is built each time it is
// shown and deleted when it closes.
//
// It always shows the table as it is now: the listing runs again whenever the
// viewer is shown, activated or uncovered, and after every change made through
// the entry points below.
class ScoresDialogBox : public QDialog
{
    Q_OBJECT
public:
    ~ScoresDialogBox() override;

    // Menu "&Consulter": shows the viewer without modality and returns at
    // once. A viewer already open is listed again and brought to the front.
    // The viewer is a window of its own, not owned by the main window, so
    // that it keeps the program running after the main window has closed;
    // for the window system it stands on the owner's window while that one
    // shows (transient), so that the desktop keeps it over its owner.
    static void showModeless(QWidget *owner);
    // After a recorded score: shows the viewer modally over owner and returns
    // when it has closed. A viewer already open without modality is listed
    // again and brought to the front instead, and the call returns at once.
    static void showModal(QWidget *owner);
    // Menu "&Remise à zéro": empties the table. An open viewer closes; none
    // is shown.
    static void resetScores(QWidget *owner);

    // Empties the table, then closes the viewer. When the table cannot be
    // emptied the player is told so and the viewer stays open.
    void ResetButton_Click();

    // Runs the listing again and shows it, keeping the player's place: the
    // current row (the first one at the first listing) and the scroll
    // position, as far as the rows now listed allow. Returns false, the rows
    // listed before and the place still shown, when the listing failed;
    // errorMessage() then says why.
    bool refresh();
    // True when the cell's value is longer than its column shows; the cell's
    // tooltip then shows it whole.
    bool isCut(const QModelIndex &index) const;
    QString errorMessage() const { return m_error; }

    QTableView *MaGrille;
    QPushButton *OKButton;
    QPushButton *ResetButton;
    RecordBar *Source;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    explicit ScoresDialogBox(QWidget *parent);

    // The viewer now open, or nullptr.
    static ScoresDialogBox *instance();

    // Builds the viewer and runs its first listing; on failure tells the
    // player, deletes the viewer and returns nullptr.
    static ScoresDialogBox *create(QWidget *parent, QWidget *owner);
    // Makes the viewer transient for owner, a window, while owner shows.
    void standOn(QWidget *owner);
    // The viewer already open: list again and bring it to the front.
    void bringToFront();
    // Lists again once control is back in the event loop; requests that come
    // together (show, expose, activation) give one listing.
    void requestRefresh();
    void refreshAndReport();

    static QPointer<ScoresDialogBox> s_instance;

    ScoresModel *m_model;
    QPointer<QWindow> m_watchedWindow;
    QPointer<QWidget> m_owner;  // the window the modeless viewer stands on
    QString m_error;
    bool m_shownOnce = false;
    // The listing made just before the first display stands for the
    // requests that the display itself brings (first expose, activation).
    bool m_listedForDisplay = false;
    bool m_refreshPending = false;
    bool m_failureReported = false;
};
