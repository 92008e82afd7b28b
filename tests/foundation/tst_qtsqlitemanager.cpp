#include "appenvironment.h"
#include "deployment.h"
#include "qtsqlitemanager.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Every message the program writes while a test runs.
QStringList s_messages;
QtMessageHandler s_previousHandler = nullptr;

void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    s_messages << text;
    if (s_previousHandler)
        s_previousHandler(type, context, text);
}

const QFile::Permissions kGroupOrOther = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
    | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

const QDateTime kStart(QDate(2024, 3, 9), QTime(8, 5, 7));

} // namespace

// Looks at the database file through a connection of its own, so the checks
// see what is on disk rather than what the store believes.
class Inspector
{
public:
    explicit Inspector(const QString &path)
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inspector"));
        m_db.setDatabaseName(path);
        m_db.open();
    }
    ~Inspector()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("inspector"));
    }
    bool exec(const QString &statement, const QVariantList &values = {})
    {
        QSqlQuery query(m_db);
        query.prepare(statement);
        for (const QVariant &value : values)
            query.addBindValue(value);
        const bool ok = query.exec();
        if (!ok)
            qWarning() << statement << query.lastError().text();
        return ok;
    }
    QVariantList rows(const QString &statement, const QVariantList &values = {})
    {
        QSqlQuery query(m_db);
        query.prepare(statement);
        for (const QVariant &value : values)
            query.addBindValue(value);
        QVariantList result;
        if (query.exec()) {
            while (query.next())
                result << query.value(0);
        }
        return result;
    }

private:
    QSqlDatabase m_db;
};

class TestQtSqliteManager : public QObject
{
    Q_OBJECT
private:
    QString dbPath() const { return g_appDirPath + QLatin1String(kUserDatabaseFileName); }
    QtSqliteManager *store() { return QtSqliteManager::instance(); }
    void setTime(int secondsAfterStart)
    {
        const QDateTime at = kStart.addSecs(secondsAfterStart);
        store()->setClock([at] { return at; });
    }
    static QString timeText(int secondsAfterStart)
    {
        return kStart.addSecs(secondsAfterStart).toString(QLatin1String(QtSqliteManager::kTimeFormat));
    }
    int createLines() const { return s_messages.filter(QStringLiteral("createDefaultSql")).size(); }

    std::unique_ptr<QTemporaryDir> m_dir;

private slots:
    void initTestCase()
    {
        // Without Debian's libqt5sql5-sqlite every user would be forgotten;
        // that is a failure of the installation, not a reason to skip.
        QVERIFY2(QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")),
                 "the Qt SQLite driver (libqt5sql5-sqlite) is not installed");
        s_previousHandler = qInstallMessageHandler(recordMessage);
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        initAppEnvironment(m_dir->path());
        s_messages.clear();
    }

    void cleanup()
    {
        delete QtSqliteManager::instance();
        m_dir.reset();
    }

    void newFileGetsTheUserTableOnce()
    {
        QVERIFY(store()->openDatabase(dbPath()));
        QVERIFY(QFileInfo::exists(dbPath()));
        QCOMPARE(createLines(), 1);
        QVERIFY(s_messages.contains(QStringLiteral("createDefaultSql true")));
        {
            Inspector db(dbPath());
            QCOMPARE(db.rows(QStringLiteral("SELECT name FROM pragma_table_info('USERINFO') ORDER BY cid")),
                     (QVariantList{"id", "name", "passwd", "type", "lastlogin", "lasttime"}));
        }

        // Opening again, also from a new store as at the next start, creates nothing.
        QVERIFY(store()->openDatabase(dbPath()));
        delete QtSqliteManager::instance();
        QVERIFY(store()->openDatabase(dbPath()));
        QCOMPARE(createLines(), 1);
    }

    void lowerCaseTableNameStillOpens()
    {
        {
            Inspector db(dbPath());
            QVERIFY(db.exec(QStringLiteral("CREATE TABLE userinfo (x INT)")));
        }
        QVERIFY(store()->openDatabase(dbPath()));
        // SQLite names ignore case, so the create fails; the store says so and goes on.
        QVERIFY(s_messages.contains(QStringLiteral("createDefaultSql false")));
    }

    void ownerOnlyMode_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("a new file is created for its owner only") << false;
        QTest::newRow("an existing readable file is narrowed at open") << true;
    }

    void ownerOnlyMode()
    {
        QFETCH(bool, existing);
        if (existing) {
            {
                Inspector db(dbPath());
                QVERIFY(db.exec(QStringLiteral("CREATE TABLE USERINFO (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                               "name varchar(50), passwd varchar(64), type INT, "
                                               "lastlogin INT, lasttime DATETIME);")));
            }
            QVERIFY(QFile::setPermissions(dbPath(), QFile::ReadOwner | QFile::WriteOwner
                                              | QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther));
        }
        QVERIFY(store()->openDatabase(dbPath()));
        store()->saveUser(QStringLiteral("alice"), QStringLiteral("0123456789abcdef0123456789abcdef"), 0);

        const QFile::Permissions permissions = QFile::permissions(dbPath());
        QVERIFY(permissions & QFile::ReadOwner);
        QVERIFY(permissions & QFile::WriteOwner);
        QCOMPARE(permissions & kGroupOrOther, QFile::Permissions());
    }

    // A store that cannot read its file would report it opened, then lose
    // every save. A damaged file is moved aside under a time-stamped name
    // (kept for whoever wants to rescue it) and a new one is made.
    void damagedFileIsMovedAside_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("not a database at all") << "garbage";
        QTest::newRow("a database cut short") << "truncated";
    }

    void damagedFileIsMovedAside()
    {
        QFETCH(QString, damage);
        if (damage == QLatin1String("garbage")) {
            QFile file(dbPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("this is no database, only text\n").repeated(300));
        } else {
            {
                Inspector db(dbPath());
                QVERIFY(db.exec(QStringLiteral("CREATE TABLE USERINFO (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                               "name varchar(50), passwd varchar(64), type INT, "
                                               "lastlogin INT, lasttime DATETIME);")));
                for (int i = 0; i < 300; ++i)
                    QVERIFY(db.exec(QStringLiteral("INSERT INTO USERINFO (name, passwd) VALUES (?, ?)"),
                                    {QStringLiteral("user %1 with a rather long name").arg(i), QString(32, 'a')}));
            }
            QFile file(dbPath());
            QVERIFY(file.size() > 3 * 4096);
            QVERIFY(file.resize(4096));
        }
        const QByteArray damaged = [this] {
            QFile file(dbPath());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        setTime(0);

        QVERIFY(store()->openDatabase(dbPath()));
        const QString aside = dbPath() + QStringLiteral(".corrupt-") + kStart.toString(QStringLiteral("yyyyMMdd-hhmmss"));
        QFile kept(aside);
        QVERIFY2(kept.open(QIODevice::ReadOnly), qPrintable(aside));
        QCOMPARE(kept.readAll(), damaged);
        QCOMPARE(kept.permissions() & kGroupOrOther, QFile::Permissions());
        QVERIFY2(!s_messages.filter(aside).isEmpty(), qPrintable(s_messages.join(QLatin1Char('\n'))));

        store()->saveUser(QStringLiteral("alice"), QStringLiteral("hash-a"), 0);
        delete QtSqliteManager::instance();
        QVERIFY(store()->openDatabase(dbPath()));
        QCOMPARE(store()->lastUserName(), QStringLiteral("alice"));
        QCOMPARE(QFile::permissions(dbPath()) & kGroupOrOther, QFile::Permissions());
    }

    // Another process holding the database must not freeze the window for
    // long, and a save it blocks is reported, not silently lost.
    void lockedDatabase()
    {
        QVERIFY(store()->openDatabase(dbPath()));
        QSqlQuery timeout(QSqlDatabase::database());
        QVERIFY(timeout.exec(QStringLiteral("PRAGMA busy_timeout")) && timeout.next());
        QCOMPARE(timeout.value(0).toInt(), QtSqliteManager::kBusyTimeoutMs);
        timeout.finish();

        const QString hash = QStringLiteral("5f4dcc3b5aa765d61d8327deb882cf99");
        Inspector other(dbPath());
        QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        store()->saveUser(QStringLiteral("alice"), hash, 0);
        QVERIFY2(!s_messages.filter(QStringLiteral("cannot save the user \"alice\"")).isEmpty(),
                 qPrintable(s_messages.join(QLatin1Char('\n'))));
        QVERIFY(s_messages.filter(hash).isEmpty());

        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        store()->saveUser(QStringLiteral("alice"), hash, 0);
        QCOMPARE(store()->userPassword(QStringLiteral("alice")), hash);
    }

    // The owner-only mode must reach the database file itself, never a file a
    // link points at, and SQLite must never create the file on its own terms.
    void linkedDatabaseIsRefused_data()
    {
        QTest::addColumn<bool>("dangling");
        QTest::newRow("a link to a file outside") << false;
        QTest::newRow("a link to nowhere") << true;
    }

    void linkedDatabaseIsRefused()
    {
        QFETCH(bool, dangling);
        const QString target = m_dir->filePath(QStringLiteral("elsewhere.db"));
        const QFile::Permissions shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        if (!dangling) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.setPermissions(shared));
        }
        QVERIFY(QFile::link(target, dbPath()));

        QVERIFY(!store()->openDatabase(dbPath()));
        QCOMPARE(QFileInfo::exists(target), !dangling);
        if (!dangling) {
            QCOMPARE(QFile::permissions(target) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), shared);
            QCOMPARE(QFileInfo(target).size(), 0);
        }
        QVERIFY(QFileInfo(dbPath()).isSymLink());
        store()->saveUser(QStringLiteral("alice"), QStringLiteral("hash"), 0);
        QCOMPARE(store()->lastUserName(), QString());
    }

    void lastUserIsTheMostRecentlySaved()
    {
        QVERIFY(store()->openDatabase(dbPath()));
        QCOMPARE(store()->lastUserName(), QString());

        setTime(0);
        store()->saveUser(QStringLiteral("a"), QStringLiteral("hash-a"), 0);
        QCOMPARE(store()->lastUserName(), QStringLiteral("a"));
        setTime(1);
        store()->saveUser(QStringLiteral("b"), QStringLiteral("hash-b"), 0);
        QCOMPARE(store()->lastUserName(), QStringLiteral("b"));
        setTime(2);
        store()->saveUser(QStringLiteral("a"), QStringLiteral("hash-a"), 0);
        QCOMPARE(store()->lastUserName(), QStringLiteral("a"));
        // A later day whose text would sort first without zero padding.
        setTime(86400 * 300);
        store()->saveUser(QStringLiteral("b"), QStringLiteral("hash-b"), 0);
        QCOMPARE(store()->lastUserName(), QStringLiteral("b"));
    }

    void savingANameTwiceUpdatesItsRow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain name") << QStringLiteral("alice");
        QTest::newRow("name with a quote") << QStringLiteral("O'Neil");
        QTest::newRow("name that reads as SQL") << QStringLiteral("x'); DROP TABLE USERINFO; --");
        QTest::newRow("Chinese name with blanks") << QStringLiteral("张 三 \"双引号\"");
    }

    void savingANameTwiceUpdatesItsRow()
    {
        QFETCH(QString, name);
        QVERIFY(store()->openDatabase(dbPath()));
        setTime(0);
        store()->saveUser(QStringLiteral("other"), QStringLiteral("hash-other"), 0);
        store()->saveUser(name, QStringLiteral("first-hash"), 0);
        QCOMPARE(store()->userPassword(name), QStringLiteral("first-hash"));

        setTime(5);
        store()->saveUser(name, QStringLiteral("second-hash"), 1);
        QCOMPARE(store()->userPassword(name), QStringLiteral("second-hash"));
        QCOMPARE(store()->lastUserName(), name);
        QCOMPARE(store()->userPassword(QStringLiteral("other")), QStringLiteral("hash-other"));

        Inspector db(dbPath());
        QCOMPARE(db.rows(QStringLiteral("SELECT count(*) FROM USERINFO")), QVariantList{2});
        const QString row = QStringLiteral("SELECT %1 FROM USERINFO WHERE name = ?");
        QCOMPARE(db.rows(row.arg(QLatin1String("type")), {name}), QVariantList{1});
        QCOMPARE(db.rows(row.arg(QLatin1String("lastlogin")), {name}), QVariantList{1});
        QCOMPARE(db.rows(row.arg(QLatin1String("lasttime")), {name}), QVariantList{timeText(5)});
    }

    void lookupsFindNothing_data()
    {
        QTest::addColumn<bool>("opened");
        QTest::newRow("unknown name in an open database") << true;
        QTest::newRow("database that could not be opened") << false;
    }

    void lookupsFindNothing()
    {
        QFETCH(bool, opened);
        const QString path = opened ? dbPath() : m_dir->filePath(QStringLiteral("missing/dir/x.db"));
        QCOMPARE(store()->openDatabase(path), opened);
        store()->saveUser(QStringLiteral("known"), QStringLiteral("hash"), 0);

        QCOMPARE(store()->userPassword(QStringLiteral("unknown")), QString());
        QCOMPARE(store()->userPassword(QString()), QString());
        QCOMPARE(store()->lastUserName(), opened ? QStringLiteral("known") : QString());
        QCOMPARE(store()->userPassword(QStringLiteral("known")), opened ? QStringLiteral("hash") : QString());
    }

    void theHashIsNeverLogged()
    {
        const QString hash = QStringLiteral("5f4dcc3b5aa765d61d8327deb882cf99");
        QVERIFY(store()->openDatabase(dbPath()));
        store()->saveUser(QStringLiteral("alice"), hash, 0);
        store()->saveUser(QStringLiteral("alice"), hash, 0);
        QCOMPARE(store()->userPassword(QStringLiteral("alice")), hash);
        QCOMPARE(store()->lastUserName(), QStringLiteral("alice"));

        QVERIFY(!s_messages.filter(QStringLiteral("insert into sqlite")).isEmpty());
        QVERIFY(!s_messages.filter(QStringLiteral("update from sqlite")).isEmpty());
        QVERIFY2(s_messages.filter(hash).isEmpty(), qPrintable(s_messages.join(QLatin1Char('\n'))));
    }

    void gitConfig_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        const QString fallback = deployment().manifestUrl;

        QTest::newRow("no table gives the built-in repository")
            << QStringList() << fallback << QStringLiteral("master_gitee") << 0;
        QTest::newRow("empty table gives the built-in repository")
            << QStringList{QStringLiteral("CREATE TABLE GitConf (url TEXT, name TEXT, type INT)")}
            << fallback << QStringLiteral("master_gitee") << 0;
        QTest::newRow("a row overrides all three")
            << QStringList{QStringLiteral("CREATE TABLE GitConf (url TEXT, name TEXT, type INT)"),
                           QStringLiteral("INSERT INTO GitConf VALUES ('https://example.org/m.git', 'dev', 1)")}
            << QStringLiteral("https://example.org/m.git") << QStringLiteral("dev") << 1;
        QTest::newRow("only the first row counts")
            << QStringList{QStringLiteral("CREATE TABLE GitConf (url TEXT, name TEXT, type INT)"),
                           QStringLiteral("INSERT INTO GitConf VALUES ('u1', 'b1', 0)"),
                           QStringLiteral("INSERT INTO GitConf VALUES ('u2', 'b2', 1)")}
            << QStringLiteral("u1") << QStringLiteral("b1") << 0;
        QTest::newRow("a password in the URL is read whole")
            << QStringList{QStringLiteral("CREATE TABLE GitConf (url TEXT, name TEXT, type INT)"),
                           QStringLiteral("INSERT INTO GitConf VALUES ('https://me:s3cret@example.org/m.git', 'b', 0)")}
            << QStringLiteral("https://me:s3cret@example.org/m.git") << QStringLiteral("b") << 0;
        QTest::newRow("a missing column gives empty text or 0")
            << QStringList{QStringLiteral("CREATE TABLE GitConf (url TEXT, extra TEXT)"),
                           QStringLiteral("INSERT INTO GitConf VALUES ('u', 'x')")}
            << QStringLiteral("u") << QString() << 0;
    }

    void gitConfig()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, url);
        QFETCH(QString, name);
        QFETCH(int, type);
        {
            Inspector db(dbPath());
            for (const QString &statement : statements)
                QVERIFY(db.exec(statement));
        }
        QVERIFY(store()->openDatabase(dbPath()));
        QString readUrl = QStringLiteral("stale"), readName = QStringLiteral("stale");
        int readType = -7;
        store()->readGitConfig(readUrl, readName, readType);
        QCOMPARE(readUrl, url);
        QCOMPARE(readName, name);
        QCOMPARE(readType, type);
        // ...but never reaches the debug stream with its password.
        QVERIFY(!s_messages.join(QLatin1Char('\n')).contains(QStringLiteral("s3cret")));
    }

    // A file named for later is opened by the first query that needs it,
    // with everything openDatabase does; naming it touches nothing.
    void openedByItsFirstUse_data()
    {
        QTest::addColumn<QString>("firstUse");
        QTest::newRow("last user") << "lastUserName";
        QTest::newRow("password") << "userPassword";
        QTest::newRow("saving a user") << "saveUser";
        QTest::newRow("repository configuration") << "readGitConfig";
    }
    void openedByItsFirstUse()
    {
        QFETCH(QString, firstUse);
        store()->openDatabaseWhenUsed(dbPath());
        QVERIFY(!QFileInfo::exists(dbPath()));
        QVERIFY(!QSqlDatabase::contains());
        QCOMPARE(createLines(), 0);

        QString url, name;
        int type = -1;
        if (firstUse == QLatin1String("lastUserName"))
            QCOMPARE(store()->lastUserName(), QString());
        else if (firstUse == QLatin1String("userPassword"))
            QCOMPARE(store()->userPassword(QStringLiteral("amy")), QString());
        else if (firstUse == QLatin1String("saveUser"))
            store()->saveUser(QStringLiteral("amy"), QString(32, QLatin1Char('a')), 0);
        else
            store()->readGitConfig(url, name, type);
        QVERIFY(QFileInfo::exists(dbPath()));
        QCOMPARE(QFile::permissions(dbPath()) & kGroupOrOther, QFile::Permissions());
        QCOMPARE(createLines(), 1);
        if (firstUse == QLatin1String("saveUser"))
            QCOMPARE(store()->lastUserName(), QStringLiteral("amy"));
    }

    // openDatabase between naming a file and using the store wins.
    void openDatabaseWinsOverANamedFile()
    {
        const QString other = m_dir->filePath(QStringLiteral("other.db"));
        store()->openDatabaseWhenUsed(dbPath());
        QVERIFY(store()->openDatabase(other));
        store()->saveUser(QStringLiteral("amy"), QString(32, QLatin1Char('a')), 0);
        QVERIFY(!QFileInfo::exists(dbPath()));
        QCOMPARE(store()->lastUserName(), QStringLiteral("amy"));
    }

    void gitConfigBeforeOpenIsTheBuiltIn()
    {
        QString url, name;
        int type = -1;
        store()->readGitConfig(url, name, type);
        QCOMPARE(url, deployment().manifestUrl);
        QCOMPARE(name, QStringLiteral("master_gitee"));
        QCOMPARE(type, 0);
    }

    void manifestBranch_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("branch");
        QTest::newRow("type 0 keeps the name") << QStringLiteral("master_gitee") << 0 << QStringLiteral("master_gitee");
        QTest::newRow("type 1 is the English branch") << QStringLiteral("master_gitee") << 1 << QStringLiteral("master_gitee_en");
        QTest::newRow("any non-zero type counts") << QStringLiteral("dev") << -3 << QStringLiteral("dev_en");
    }

    void manifestBranch()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        QFETCH(QString, branch);
        QCOMPARE(QtSqliteManager::manifestBranch(name, type), branch);
    }
};

QTEST_GUILESS_MAIN(TestQtSqliteManager)
#include "tst_qtsqlitemanager.moc"
