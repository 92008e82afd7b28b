#include "qtsqlitemanager.h"

#include "deployment.h"
#include "lazysingleton.h"

#include <QAtomicPointer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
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

// SQLite's own result codes, as the driver reports them (native error code).
constexpr char kSqliteCorrupt[] = "11";
constexpr char kSqliteNotADatabase[] = "26";
constexpr char kQuickCheckOk[] = "ok";
constexpr char kCorruptSuffix[] = ".corrupt-";
constexpr char kCorruptTimeFormat[] = "yyyyMMdd-hhmmss";
// The files SQLite keeps beside a database; they go with a damaged one.
const char *const kCompanionSuffixes[] = {"", "-journal", "-wal", "-shm"};

// Makes the database file, empty, for its owner only, unless something is
// there already; never through a link. SQLite would create it with the
// process's default mode, readable by everyone until the permissions were
// changed afterwards, and would follow a dangling link to make its target.
// Then narrows the mode of whatever file is there, also never through a link
// (an older version's file, one copied in by hand). False when the path is a
// link or the mode cannot be set.
bool prepareOwnerOnlyFile(const QString &path)
{
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0 && errno == EEXIST)
        fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    const bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)
                 && ((info.st_mode & 0777) == (S_IRUSR | S_IWUSR) || ::fchmod(fd, S_IRUSR | S_IWUSR) == 0);
    ::close(fd);
    return ok;
#else
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    return !QFileInfo(path).isSymLink() && QFile::setPermissions(path, kOwnerOnly);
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
{
}

QtSqliteManager::~QtSqliteManager()
{
    if (m_database.isValid()) {
        if (m_database.isOpen())
            m_database.close();
        // The connection may only be removed once no handle to it is left.
        m_database = QSqlDatabase();
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    }
    // The main window deletes the store at exit; a later instance() makes a new one.
    s_instance.testAndSetOrdered(this, nullptr);
}

void QtSqliteManager::openDatabaseWhenUsed(const QString &path)
{
    m_pendingPath = path;
}

QSqlDatabase &QtSqliteManager::database()
{
    if (!m_pendingPath.isEmpty())
        openDatabase(std::exchange(m_pendingPath, QString()));
    return m_database;
}

bool QtSqliteManager::openDatabase(const QString &path)
{
    m_pendingPath.clear();
    if (!m_database.isValid()) {
        // Loads the driver (a plugin) and SQLite.
        m_database = QSqlDatabase::addDatabase(QLatin1String(kDriver));
        m_database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    }
    if (m_database.isOpen())
        m_database.close();
    if (QFileInfo(path).isSymLink()) {
        qDebug() << "the user database is a symbolic link, not opened:" << path;
        return false;
    }
    if (!openFile(path))
        return false;

    switch (checkFile()) {
    case Health::Good:
        break;
    case Health::Unreadable:
        m_database.close();
        return false;
    case Health::Damaged:
        m_database.close();
        if (!moveAside(path) || !openFile(path) || checkFile() != Health::Good) {
            m_database.close();
            return false;
        }
        break;
    }

    if (m_database.tables(QSql::Tables).contains(QLatin1String(kUserTable)))
        return true;
    QSqlQuery query(m_database);
    const bool ok = query.exec(QLatin1String(kCreateUserTable));
    qDebug() << "createDefaultSql" << ok;
    // A table of that name in another case stands in for it (SQLite names
    // ignore case); without any, nothing could be saved.
    QSqlQuery probe(m_database);
    if (!probe.exec(QStringLiteral("SELECT 1 FROM USERINFO LIMIT 1"))) {
        qDebug() << "the user database has no readable USERINFO:" << probe.lastError().text();
        m_database.close();
        return false;
    }
    return true;
}

bool QtSqliteManager::openFile(const QString &path)
{
    if (!prepareOwnerOnlyFile(path)) {
        qDebug() << "the user database cannot be created or made private, not opened:" << path;
        return false;
    }
    m_database.setDatabaseName(path);
    return m_database.open();
}

// SQLite opens any file lazily; only reading it tells whether it is a
// database and whole.
QtSqliteManager::Health QtSqliteManager::checkFile()
{
    QSqlQuery check(m_database);
    if (check.exec(QStringLiteral("PRAGMA quick_check")) && check.next())
        return check.value(0).toString() == QLatin1String(kQuickCheckOk) ? Health::Good : Health::Damaged;
    const QString code = check.lastError().nativeErrorCode();
    if (code == QLatin1String(kSqliteCorrupt) || code == QLatin1String(kSqliteNotADatabase))
        return Health::Damaged;
    qDebug() << "the user database cannot be read:" << check.lastError().text();
    return Health::Unreadable;
}

bool QtSqliteManager::moveAside(const QString &path)
{
    const QString stamp = now().toString(QLatin1String(kCorruptTimeFormat));
    QString aside = path + QLatin1String(kCorruptSuffix) + stamp;
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = path + QLatin1String(kCorruptSuffix) + stamp + QLatin1Char('-') + QString::number(n);
    for (const char *suffix : kCompanionSuffixes) {
        const QString from = path + QLatin1String(suffix);
        if (!QFileInfo::exists(from))
            continue;
        if (!QFile::rename(from, aside + QLatin1String(suffix))) {
            qDebug() << "the user database is damaged and cannot be moved aside:" << from;
            return false;
        }
    }
    qDebug() << "the user database was damaged; moved aside to" << aside << "and made anew";
    return true;
}

QDateTime QtSqliteManager::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

QString QtSqliteManager::lastUserName()
{
    QSqlQuery query(database());
    if (query.exec(QStringLiteral("SELECT name FROM USERINFO order by lasttime desc")) && query.next())
        return query.value(0).toString();
    return QString();
}

QString QtSqliteManager::userPassword(const QString &name)
{
    QSqlQuery query(database());
    query.prepare(QStringLiteral("SELECT passwd FROM USERINFO WHERE name = :name"));
    query.bindValue(QStringLiteral(":name"), name);
    if (query.exec() && query.next())
        return query.value(0).toString();
    return QString();
}

void QtSqliteManager::saveUser(const QString &name, const QString &passwd, int type)
{
    const QString lastTime = now().toString(QLatin1String(kTimeFormat));
    // SQLite's messages name tables and columns, never the bound values.
    const auto reportFailure = [&name](const QSqlQuery &query) {
        qDebug().noquote() << QStringLiteral("cannot save the user \"%1\":").arg(name) << query.lastError().text();
    };

    QSqlDatabase &db = database();
    QSqlQuery find(db);
    find.prepare(QStringLiteral("SELECT id FROM USERINFO WHERE name = :name"));
    find.bindValue(QStringLiteral(":name"), name);
    if (!find.exec()) {
        // Not knowing whether the user is there, an insert could add a twin.
        reportFailure(find);
        return;
    }
    const bool exists = find.next();
    find.finish();

    QSqlQuery write(db);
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
    if (!ok)
        reportFailure(write);
}

void QtSqliteManager::readGitConfig(QString &url, QString &name, int &type)
{
    QSqlQuery query(database());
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
