#pragma once

#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <functional>

// The user database beside the executable. It holds the password hash that
// automatic sign-in sends, so it is kept readable by its owner only.
inline constexpr char kUserDatabaseFileName[] = "korvanconfig.db";

// Branch of the manifest repository when GitConf names none.
inline constexpr char kDefaultManifestBranch[] = "master_gitee";

// The main program's one database connection (SQLite, the default connection
// name): the users who signed in with a forum account (USERINFO) and the
// optional manifest repository override (GitConf). GUI thread only.
//
// Every query on a connection that is not open finds no row, so before
// openDatabase (or after it failed) there is no last user, no password, the
// built-in repository configuration, and saveUser stores nothing. A file
// named by openDatabaseWhenUsed counts as opened by the first query.
class QtSqliteManager : public QObject
{
    Q_OBJECT
public:
    static QtSqliteManager *instance();
    ~QtSqliteManager() override;

    // Names the database file that the first query opens (as openDatabase
    // does), so that a window which only may need the store does not load
    // the SQL driver and SQLite, and read the file, while the program starts.
    // An openDatabase in between wins.
    void openDatabaseWhenUsed(const QString &path);

    // Opens (creating when missing) the database file, owner read/write only,
    // and creates USERINFO when the file has no table of exactly that name.
    // A path that is a symbolic link is refused (false). A file SQLite finds
    // damaged (not a database, cut short) is renamed to
    // "<path>.corrupt-<yyyyMMdd-hhmmss>" with a debug line and a new one is
    // made. False when the file cannot be opened, or USERINFO can be neither
    // read nor created (a database held by another process, say).
    bool openDatabase(const QString &path);

    // The user saved most recently, or empty.
    QString lastUserName();
    // The stored password hash of a user, or empty for an unknown name.
    QString userPassword(const QString &name);
    // Adds the user, or updates every row of that name; stamps the current time.
    // A save that fails (a database held by another process for longer than
    // kBusyTimeoutMs) is reported by a debug line "cannot save the user".
    void saveUser(const QString &name, const QString &passwd, int type);

    // The first GitConf row; without one (or without the table) the deployment's
    // manifest URL, kDefaultManifestBranch and 0. A missing column gives an
    // empty text or 0. All three outputs are always set.
    void readGitConfig(QString &url, QString &name, int &type);
    // The branch a GitConf record stands for: a non-zero type means the
    // English catalogue, name + "_en".
    static QString manifestBranch(const QString &name, int type);

    // The time saveUser stamps rows with; the local clock unless a test sets one.
    using Clock = std::function<QDateTime()>;
    void setClock(Clock clock);

    // How long a statement waits for a database another process holds
    // before it fails: the store runs on the GUI thread.
    static constexpr int kBusyTimeoutMs = 2000;

    // "yyyy/MM/dd hh:mm:ss": text order of lasttime is time order.
    static constexpr char kTimeFormat[] = "yyyy/MM/dd hh:mm:ss";

private:
    QtSqliteManager();

    enum class Health { Good, Damaged, Unreadable };
    // The connection, opening the file named by openDatabaseWhenUsed first.
    QSqlDatabase &database();
    bool openFile(const QString &path);
    Health checkFile();
    bool moveAside(const QString &path);
    QDateTime now() const;

    QSqlDatabase m_database; // invalid until the first open: the driver is loaded then
    QString m_pendingPath;   // named by openDatabaseWhenUsed, not opened yet
    Clock m_clock;
};
