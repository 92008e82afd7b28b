/*
 * Sleeps plainly when there is no application object. Otherwise it blocks in the event dispatcher
 * until the elapsed clock reaches the deadline, re-arming the wake timer whenever it has fired
 * early.
 */
#include "waitwithevents.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

void waitWithEvents(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    if (!QCoreApplication::instance()) {
        QThread::msleep(static_cast<unsigned long>(milliseconds));
        return;
    }

    QElapsedTimer clock;
    clock.start();
    // The timer only wakes the dispatcher at the deadline; its timeout does nothing.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(milliseconds);
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // The timer may fire before the clock reaches the deadline; the extra millisecond puts the
        // next wake at or past it.
        if (!wake.isActive() && clock.elapsed() < milliseconds)
            wake.start(int(milliseconds - clock.elapsed()) + 1);
    }
}
