#pragma once

#include <QDialog>

class QLabel;
class QTimer;
class WaitingSpinnerWidget;

// The process-wide busy dialog: a small frameless, always-on-top,
// application-modal window with a spinner and a wrapped text. Created on the
// first instance() call and kept until the process ends.
class QtWaitDialog : public QDialog
{
    Q_OBJECT
public:
    static QtWaitDialog *instance();

    // Shows text with a spinner in the current highlight colour. msec above
    // 100 stops the dialog after that many milliseconds; 100 or less (callers
    // pass -1) leaves it up until it is hidden. A new call replaces the text
    // and the time limit of the one before, and a spinner already turning
    // keeps its place in the ring. exec true runs the dialog modally and
    // returns when it is hidden; false returns at once.
    void showMessage(const QString &text, int msec, bool exec);

    QString text() const;
    WaitingSpinnerWidget *spinner() const { return m_spinner; }
    // Whether a time limit of showMessage is pending.
    bool isTimed() const;

    static constexpr int kMinTimedMs = 100;

protected:
    // However the dialog goes away (Stop, hide() by the caller, a time-out),
    // the spinner stops with it, so no timer keeps ticking behind a hidden dialog.
    void hideEvent(QHideEvent *event) override;

private slots:
    void Stop();

private:
    explicit QtWaitDialog(QWidget *parent = nullptr);
    ~QtWaitDialog() override;

    WaitingSpinnerWidget *m_spinner = nullptr;
    QLabel *m_label = nullptr;
    QTimer *m_stopTimer = nullptr;
};
