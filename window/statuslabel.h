#pragma once

#include <QFrame>
#include <QString>

// A one-line caption. Unlike a QLabel, changing the text only schedules a
// repaint: no layout pass, so rewriting it for every cell of a large opening
// costs next to nothing and the user sees the last text at the next frame.
class StatusLabel : public QFrame
{
    Q_OBJECT
public:
    explicit StatusLabel(const QString &text, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    bool m_paintPending = false;  // a repaint is asked for and not painted yet
};
