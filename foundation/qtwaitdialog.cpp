#include "qtwaitdialog.h"

#include "lazysingleton.h"

#include "appenvironment.h"
#include "waitingspinnerwidget.h"

#include <QAtomicPointer>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QTimer>

namespace {
QAtomicPointer<QtWaitDialog> s_dialog;

constexpr int kWidth = 300;
constexpr int kHeight = 100;
constexpr int kMargin = 10;
constexpr int kContainerMinWidth = 100;
constexpr double kOpacity = 0.9;
} // namespace

QtWaitDialog *QtWaitDialog::instance()
{
    return lazySingleton(s_dialog, [] { return new QtWaitDialog; });
}

QtWaitDialog::QtWaitDialog(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_stopTimer(new QTimer(this))
{
    setWindowModality(Qt::ApplicationModal);
    setWindowOpacity(kOpacity);
    setFixedSize(kWidth, kHeight);

    auto *container = new QWidget(this);
    container->setMinimumWidth(kContainerMinWidth);

    m_spinner = new WaitingSpinnerWidget(container, true, true);
    m_spinner->setCornerRoundness(70);
    m_spinner->setMinimumTrailOpacity(15);
    m_spinner->setTrailFade(70);
    m_spinner->setLineCount(17);
    m_spinner->setLineLength(13);
    m_spinner->setLineWidth(4);
    m_spinner->setInnerRadius(13);
    m_spinner->setTurnsPerSecond(1.0);

    m_label = new QLabel(this);
    m_label->setWordWrap(true);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(0);
    layout->addWidget(container, 0);
    layout->addWidget(m_label, 1);

    // One time limit at a time: a later showMessage replaces it, so an old
    // limit never cuts short a newer wait.
    m_stopTimer->setSingleShot(true);
    connect(m_stopTimer, &QTimer::timeout, this, &QtWaitDialog::Stop);
}

QtWaitDialog::~QtWaitDialog()
{
    s_dialog.testAndSetOrdered(this, nullptr);
}

QString QtWaitDialog::text() const
{
    return m_label->text();
}

bool QtWaitDialog::isTimed() const
{
    return m_stopTimer->isActive();
}

void QtWaitDialog::showMessage(const QString &text, int msec, bool exec)
{
    m_label->setText(text);
    m_spinner->setColor(QColor(g_highlightColor));
    // Lay the dialog out before its first showing, so the spinner is centred
    // in its final place from the first frame.
    layout()->activate();
    m_spinner->start();
    if (msec > kMinTimedMs)
        m_stopTimer->start(msec);
    else
        m_stopTimer->stop();
    if (exec)
        this->exec();
    else
        show();
}

void QtWaitDialog::Stop()
{
    m_spinner->stop();
    hide();
}

void QtWaitDialog::hideEvent(QHideEvent *event)
{
    // A hide by the window system (a minimised desktop) is no end of the wait.
    if (!event->spontaneous()) {
        m_stopTimer->stop();
        m_spinner->stop();
    }
    QDialog::hideEvent(event);
}
