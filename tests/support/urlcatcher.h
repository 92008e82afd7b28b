#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

// Receives the addresses that QDesktopServices::openUrl would hand to the
// desktop, for the schemes it is installed for; nothing leaves the test.
// Uninstalled when it goes.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    explicit UrlCatcher(QStringList schemes = {QStringLiteral("http"), QStringLiteral("https")})
        : m_schemes(std::move(schemes))
    {
        for (const QString &scheme : qAsConst(m_schemes))
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~UrlCatcher() override
    {
        for (const QString &scheme : qAsConst(m_schemes))
            QDesktopServices::unsetUrlHandler(scheme);
    }

    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls.append(url); }

private:
    QStringList m_schemes;
};
