// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessible>
#include <QFrame>
#include <QString>

// A one-line caption. Unlike a QLabel, changing the text only schedules a
// repaint: no layout pass, so rewriting it for every cell of a large opening
// costs next to nothing and the user sees the last text at the next frame.
//
// Assistive technology reads it as a status bar named by its caption, with
// the caption as its text (see StatusLabelAccessible). Each change is
// announced as a label and a text announce it, but at most once per pass of
// the event loop, with the text that shows then.
class StatusLabel : public QFrame, private QAccessible::ActivationObserver
{
    Q_OBJECT
public:
    explicit StatusLabel(const QString &text, QWidget *parent = nullptr);
    ~StatusLabel() override;

    QString text() const { return m_text; }
    void setText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void announceChange();
    // Assistive technology that starts listening reads the caption shown
    // then: later changes are told from it.
    void accessibilityActiveChanged(bool active) override;

    QString m_text;
    bool m_paintPending = false;     // a repaint is asked for and not painted yet
    bool m_announcePending = false;  // an announcement is queued and not sent yet
    QString m_announced;             // the caption assistive technology last heard of
};
