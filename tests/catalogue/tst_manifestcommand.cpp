/*
 * Checks the argument lists ManifestCommand hands the repository tool. initArguments builds an
 * init with the URL, the branch and --no-clone-bundle, or returns an empty list when either value
 * begins with a dash and could be taken for an option. syncArguments is compared in full, the
 * order of its arguments included.
 */
#include "manifestcommand.h"

#include <QtTest>

class TestManifestCommand : public QObject
{
    Q_OBJECT
private slots:
    void initArguments_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("branch");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("ordinary record") << "https://git.example/m.git" << "master_gitee" << true;
        QTest::newRow("dashes inside the values") << "https://my-host/a-b.git" << "release-1_en" << true;
        QTest::newRow("URL starting with a dash") << "-u" << "master_gitee" << false;
        QTest::newRow("long option as URL") << "--upload-pack=x" << "master_gitee" << false;
        QTest::newRow("branch starting with a dash") << "https://git.example/m.git" << "-b" << false;
        // Only a dash as the very first character refuses a value: " -x" starts with a blank, so
        // the list is built with it as the URL.
        QTest::newRow("blank before the dash is no option") << " -x" << "master_gitee" << true;
    }

    void initArguments()
    {
        QFETCH(QString, url);
        QFETCH(QString, branch);
        QFETCH(bool, accepted);
        const QStringList arguments = ManifestCommand::initArguments(url, branch);
        if (accepted)
            QCOMPARE(arguments, (QStringList{"init", "-u", url, "-b", branch, "--no-clone-bundle"}));
        else
            QVERIFY(arguments.isEmpty());
    }

    void syncArguments()
    {
        QCOMPARE(ManifestCommand::syncArguments(),
                 (QStringList{"sync", "--detach", "--force-sync", "--no-repo-verify", "--no-clone-bundle",
                              "zqd_resource_manifest"}));
    }
};

QTEST_APPLESS_MAIN(TestManifestCommand)
#include "tst_manifestcommand.moc"
