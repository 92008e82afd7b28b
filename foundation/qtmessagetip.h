#pragma once

#include <QFont>
#include <QPointer>
#include <QWidget>

class QTimer;

// The program's one transient notice. The toast (showMessage) is a dark box
// centred over the main window, hidden after the given time when that time is
// above 100 ms; the bubble (showTip) is a red box with an arrow at a screen
// point for 2000 ms. A new message replaces the current one at once.
class QtMessageTip : public QWidget
{
    Q_OBJECT
public:
    static QtMessageTip *instance();
    ~QtMessageTip() override;

    // The window the toast is centred on; null is ignored.
    void setMainWidget(QWidget *window);
    // Shows the toast; milliseconds <= 100 leaves it up until replaced (or
    // until a timer of an earlier toast runs out).
    void showMessage(const QString &text, int milliseconds);
    // Shows the bubble at a global position for 2000 ms; an empty text does nothing.
    void showTip(const QString &text, const QPoint &position);

    QString text() const { return m_text; }
    bool isToast() const { return m_look == Toast; }

    QSize sizeHint() const override;

    static constexpr int kBubbleMs = 2000;
    static constexpr int kMinTimedMs = 100;

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void sltTimeOut();

private:
    enum Look { Bubble = 0, Toast = 1 };
    explicit QtMessageTip(QWidget *parent = nullptr);
    void fitToText();

    QPointer<QWidget> m_anchor;
    int m_look = Toast;
    QString m_text;
    QFont m_font;
    QTimer *m_timer = nullptr;
};
