#include "qtsqlitemanager.h"

#include "deployment.h"
#include "lazysingleton.h"

#include <QAtomicPointer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QUrl>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QAtomicPointer<QtSqliteManager> s_instance;

constexpr char kDriver[] = "QSQLITE";
constexpr char kUserTable[] = "USERINFO";
constexpr char kCreateUserTable[] =
    "CREATE TABLE USERINFO (id INTEGER PRIMARY KEY AUTOINCREMENT, name varchar(50), "
    "passwd varchar(64), type INT, lastlogin INT, lasttime DATETIME);";
constexpr char kGitConfUrl[] = "url";
constexpr char kGitConfName[] = "name";
constexpr char kGitConfType[] = "type";
constexpr int kLastLogin = 1;
constexpr char kEnglishBranchSuffix[] = "_en";

const QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

// Makes an empty file that nobody but its owner can read at any moment. SQLite
// would create it with the process's default mode, readable by everyone until
// the permissions were changed afterwards.
void createOwnerOnlyFile(const QString &path)
{
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0)
        ::close(fd);
#else
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        file.setPermissions(kOwnerOnly);
#endif
}

QVariant column(const QSqlQuery &query, const char *name)
{
    const int index = query.record().indexOf(QLatin1String(name));
    return index < 0 ? QVariant() : query.value(index);
}

} // namespace

QtSqliteManager *QtSqliteManager::instance()
{
    return lazySingleton(s_instance, [] { return new QtSqliteManager; });
}

QtSqliteManager::QtSqliteManager()
    : QObject(nullptr)
    , m_database(QSqlDatabase::addDatabase(QLatin1String(kDriver)))
{
}

QtSqliteManager::~QtSqliteManager()
{
    if (m_database.isOpen())
        m_database.close();
    // The connection may only be removed once no handle to it is left.
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    // The main window deletes the store at exit; a later instance() makes a new one.
    s_instance.testAndSetOrdered(this, nullptr);
}

bool QtSqliteManager::openDatabase(const QString &path)
{
    if (m_database.isOpen())
        m_database.close();
    if (!QFileInfo::exists(path))
        createOwnerOnlyFile(path);
    m_database.setDatabaseName(path);
    if (!m_database.open())
        return false;
    // Also narrows a file made by an earlier version or copied in by hand.
    if (!QFile::setPermissions(path, kOwnerOnly))
        qWarning() << "cannot make the user database private:" << path;

    if (m_database.tables(QSql::Tables).contains(QLatin1String(kUserTable)))
        return true;
    QSqlQuery query(m_database);
    const bool ok = query.exec(QLatin1String(kCreateUserTable));
    qDebug() << "createDefaultSql" << ok;
    return true;
}

QString QtSqliteManager::lastUserName()
{
    QSqlQuery query(m_database);
    if (query.exec(QStringLiteral("SELECT name FROM USERINFO order by lasttime desc")) && query.next())
        return query.value(0).toString();
    return QString();
}

QString QtSqliteManager::userPassword(const QString &name)
{
    QSqlQuery query(m_database);
    query.prepare(QStringLiteral("SELECT passwd FROM USERINFO WHERE name = :name"));
    query.bindValue(QStringLiteral(":name"), name);
    if (query.exec() && query.next())
        return query.value(0).toString();
    return QString();
}

void QtSqliteManager::saveUser(const QString &name, const QString &passwd, int type)
{
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    const QString lastTime = now.toString(QLatin1String(kTimeFormat));

    QSqlQuery find(m_database);
    find.prepare(QStringLiteral("SELECT id FROM USERINFO WHERE name = :name"));
    find.bindValue(QStringLiteral(":name"), name);
    const bool exists = find.exec() && find.next();
    find.finish();

    QSqlQuery write(m_database);
    if (exists) {
        write.prepare(QStringLiteral("UPDATE USERINFO SET passwd = :passwd, type = :type, "
                                     "lastlogin = :lastlogin, lasttime = :lasttime WHERE name = :name"));
    } else {
        write.prepare(QStringLiteral("INSERT INTO USERINFO (name, passwd, type, lastlogin, lasttime) "
                                     "VALUES (:name, :passwd, :type, :lastlogin, :lasttime);"));
    }
    write.bindValue(QStringLiteral(":name"), name);
    write.bindValue(QStringLiteral(":passwd"), passwd);
    write.bindValue(QStringLiteral(":type"), type);
    write.bindValue(QStringLiteral(":lastlogin"), kLastLogin);
    write.bindValue(QStringLiteral(":lasttime"), lastTime);
    const bool ok = write.exec();
    qDebug() << (exists ? "update from sqlite" : "insert into sqlite") << name << ok;
}

void QtSqliteManager::readGitConfig(QString &url, QString &name, int &type)
{
    QSqlQuery query(m_database);
    if (query.exec(QStringLiteral("SELECT * FROM GitConf")) && query.next()) {
        url = column(query, kGitConfUrl).toString();
        name = column(query, kGitConfName).toString();
        type = column(query, kGitConfType).toInt();
        // A repository URL may carry a password ("https://user:token@host/..."); the
        // debug stream never sees it.
        qDebug() << "read gitconfig" << QUrl(url).toDisplayString(QUrl::RemovePassword) << name << type;
        return;
    }
    url = deployment().manifestUrl;
    name = QLatin1String(kDefaultManifestBranch);
    type = 0;
}

QString QtSqliteManager::manifestBranch(const QString &name, int type)
{
    return type != 0 ? name + QLatin1String(kEnglishBranchSuffix) : name;
}

void QtSqliteManager::setClock(Clock clock)
{
    m_clock = std::move(clock);
}
