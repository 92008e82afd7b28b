// Downloads into a workspace this user cannot write (another user's
// installation, such as root's /opt/Astrel/Korvan, or a folder made
// read-only): one box says why, in the user's language, and no task is
// queued, in place of every task failing with "Permission denied". Root may
// write anywhere, so only the run as an ordinary user (UNPRIVILEGED) shows it.
#include "appenvironment.h"
#include "downloadwidget.h"
#include "liststyle.h"
#include "qtlistwidget.h"
#include "qtmessagebox.h"
#include "reporesultstate.h"
#include "taskkeytext.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kOtherUsersWorkspace =
    QStringLiteral("下载目录属于其他用户，当前用户不能在这里下载资料。请把 Korvan 安装到您自己的文件夹中，再下载。");
const QString kNotWritable = QStringLiteral("下载目录无法写入，不能下载资料。");

// A folder of another user's that this one cannot write, or empty.
QString foreignFolder()
{
    for (const QString &candidate : {QDir::homePath() + QStringLiteral("/.."), QStringLiteral("/")}) {
        const QString path = QDir::cleanPath(candidate);
        struct stat status {};
        if (::stat(QFile::encodeName(path).constData(), &status) == 0 && status.st_uid != ::geteuid()
            && ::access(QFile::encodeName(path).constData(), W_OK) != 0)
            return path;
    }
    return QString();
}

struct Box
{
    int type;
    QString title;
    QString text;
};

} // namespace

class TestDownloadAccess : public QObject
{
    Q_OBJECT
    QTemporaryDir m_root;
    QString m_workspace;
    QVector<Box> m_boxes;

    // Makes the workspace one this user cannot write; returns why not where
    // that cannot be done here.
    QString lockWorkspace(const QString &how)
    {
        if (::geteuid() == 0)
            return QStringLiteral("root may write into any workspace; the unprivileged run covers it");
        if (how == QLatin1String("another user's")) {
            const QString foreign = foreignFolder();
            if (foreign.isEmpty())
                return QStringLiteral("no folder of another user at hand");
            setInstallationPaths(foreign + QStringLiteral("/Korvan"));
        } else {
            ::chmod(QFile::encodeName(m_workspace).constData(), 0555);
        }
        return QString();
    }

private slots:
    void initTestCase() { QVERIFY(m_root.isValid()); }

    void init()
    {
        m_workspace = m_root.filePath(QStringLiteral("workspace"));
        QVERIFY(QDir().mkpath(m_workspace + QStringLiteral("/Korvan")));
        initAppEnvironment(m_workspace + QStringLiteral("/Korvan"));
        m_boxes.clear();
        QtMessageBox::setTestHook([this](QtMessageBox *box) {
            m_boxes << Box{box->messageType(), box->title(), box->text()};
            box->accept();
        });
    }

    void cleanup()
    {
        QtMessageBox::setTestHook(nullptr);
        ::chmod(QFile::encodeName(m_workspace).constData(), 0755);
        QVERIFY(QDir(m_workspace).removeRecursively());
    }

    void toldOnceAndNothingQueued_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("text");
        QTest::newRow("another user's workspace") << "another user's" << kOtherUsersWorkspace;
        QTest::newRow("the user's own, made read-only") << "read-only" << kNotWritable;
    }
    void toldOnceAndNothingQueued()
    {
        QFETCH(QString, how);
        QFETCH(QString, text);
        DownloadWidget window;
        window.show();
        QSignalSpy started(&window, &DownloadWidget::signalDownload);
        // A failed task from before, while the workspace could be written.
        window.addDownloadTasks({QStringLiteral("board/sdk#sdk")});
        window.SltDownloadInfo(QStringLiteral("end\n"), RepoResultFailure);
        QCoreApplication::processEvents();
        QCOMPARE(started.count(), 1);
        const QString skip = lockWorkspace(how);
        if (!skip.isEmpty())
            QSKIP(qPrintable(skip));

        window.addDownloadTasks({QStringLiteral("board/doc#doc"), QStringLiteral("board/tools#tools"),
                                 QStringLiteral("board/img#img")});
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes.first().type, int(QtMessageBox::Warning));
        QVERIFY2(m_boxes.first().text.startsWith(text + QStringLiteral("\n\n")), qPrintable(m_boxes.first().text));
        QVERIFY2(m_boxes.first().text.contains(QDir::cleanPath(g_parentDirPath)), qPrintable(m_boxes.first().text));
        QCOMPARE(window.queue().count(), 1);
        QCOMPARE(started.count(), 1);

        // Downloading the failed task again: asked, told, and it stays as it was.
        m_boxes.clear();
        auto *list = window.findChild<QtListWidget *>();
        emit list->signalToolBtnClicked(ListItemButtonType::DownloadAgain, list->item(DownloadTaskId::finished(1)));
        QCOMPARE(m_boxes.size(), 2);
        QCOMPARE(m_boxes.at(0).type, int(QtMessageBox::Question));
        QVERIFY(m_boxes.at(1).text.startsWith(text));
        QCOMPARE(window.queue().count(), 1);
        QVERIFY(list->item(DownloadTaskId::finished(1)));
        QCOMPARE(started.count(), 1);
    }
};

QTEST_MAIN(TestDownloadAccess)
#include "tst_downloadaccess.moc"
