#pragma once

#include <QCoreApplication>
#include <QSocketNotifier>

#include <unistd.h>

// For the start-up probes that stay up to be measured: quits the application
// when standard input is closed (bench_startup closes it when done). Any
// input before that is read and ignored.
inline void quitOnInputClosed()
{
    auto *notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [notifier] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            notifier->setEnabled(false);
            QCoreApplication::quit();
        }
    });
}
