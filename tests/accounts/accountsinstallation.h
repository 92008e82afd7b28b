#pragma once

#include "appenvironment.h"
#include "deployment.h"
#include "qtsqlitemanager.h"

#include <QFile>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

// A temporary installation for the accounts tests: config.ini, deploy.ini
// naming the forum host (by default a loopback port nothing listens on, where
// requests fail at once), and the user database the badge and the dialog use.
class AccountsInstallation
{
public:
    explicit AccountsInstallation(const QString &forumHost = closedHost())
    {
        QVERIFY(m_dir.isValid());
        initAppEnvironment(m_dir.path());
        QtSqliteManager::instance()->openDatabase(g_appDirPath + QLatin1String(kUserDatabaseFileName));
        setForumHost(forumHost);
    }

    QString path() const { return m_dir.path(); }

    // Points the program at host ("127.0.0.1:PORT").
    void setForumHost(const QString &host)
    {
        QSettings ini(g_appDirPath + QLatin1String(kDeploymentFileName), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Deployment/ForumHost"), host);
        ini.sync();
        loadDeployment(g_appDirPath + QLatin1String(kDeploymentFileName));
    }

    // A loopback port that nothing listens on.
    static QString closedHost()
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        const quint16 port = server.serverPort();
        server.close();
        return QStringLiteral("127.0.0.1:%1").arg(port);
    }

    void setSetting(const char *key, const QVariant &value)
    {
        writeSetting(QLatin1String(kSettingGroup), QLatin1String(key), value);
    }
    void removeSetting(const char *key)
    {
        QSettings settings(g_configFile, QSettings::IniFormat);
        settings.remove(QLatin1String(kSettingGroup) + QLatin1Char('/') + QLatin1String(key));
    }
    // What config.ini holds on disk now.
    QVariant settingOnDisk(const char *key) const
    {
        QSettings settings(g_configFile, QSettings::IniFormat);
        return settings.value(QLatin1String(kSettingGroup) + QLatin1Char('/') + QLatin1String(key));
    }

    // "name|passwd|type|lasttime" per USERINFO row, read through a connection
    // of its own (what is on disk, not what the store believes).
    QStringList userRows() const
    {
        QStringList rows;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inspector"));
            db.setDatabaseName(g_appDirPath + QLatin1String(kUserDatabaseFileName));
            if (db.open()) {
                QSqlQuery query(QStringLiteral("SELECT name, passwd, type, lasttime FROM USERINFO ORDER BY id"), db);
                while (query.next())
                    rows << QStringList{query.value(0).toString(), query.value(1).toString(),
                                        query.value(2).toString(), query.value(3).toString()}
                                .join(QLatin1Char('|'));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("inspector"));
        return rows;
    }

    void clearUsers()
    {
        QSqlQuery(QStringLiteral("DELETE FROM USERINFO")).exec();
    }

private:
    QTemporaryDir m_dir;
};
