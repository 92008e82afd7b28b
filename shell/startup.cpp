#include "startup.h"

#include <QWidget>

QString applicationVersionText()
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(kVersionParts[0]).arg(kVersionParts[1]).arg(kVersionParts[2]).arg(kVersionParts[3]);
}

QString instanceId(const QString &appDirPath)
{
    QString id = appDirPath + QStringLiteral("/korvan");
    id.remove(QLatin1Char('/'));
    return id;
}

void activateMainWindow(QWidget *window)
{
    if (!window)
        return;
    const Qt::WindowStates old = window->windowState();
    window->setVisible(true);
    window->setWindowState((old & Qt::WindowMaximized) | Qt::WindowActive);
    window->activateWindow();
    window->raise();
}
