#include "deployment.h"
#include "liststyle.h"
#include "sharetext.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TestShareText : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString ini = m_dir.filePath(QLatin1String(kDeploymentFileName));
        {
            QSettings settings(ini, QSettings::IniFormat);
            settings.setValue(QStringLiteral("%1/ClientDownloadLink").arg(QLatin1String(kDeploymentGroup)),
                              QStringLiteral("https://dl.example.test/k"));
        }
        loadDeployment(ini);
        QCOMPARE(deployment().clientDownloadLink, QStringLiteral("https://dl.example.test/k"));
    }

    void listShareText_data()
    {
        QTest::addColumn<QString>("pageTitle");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("expected");
        const QString client = QStringLiteral("\n下载[Korvan]客户端:https://dl.example.test/k，获取更多资料！");
        QTest::newRow("document link")
            << "在线文档" << "原理图" << "https://docs.example.test/a#b" << int(ListStyle::Links)
            << QStringLiteral("在线文档：原理图\n链接：https://docs.example.test/a#b") + client;
        QTest::newRow("cloud link with its code")
            << "云盘资料" << "资料包" << "https://pan.example.test/s/x#ab12" << int(ListStyle::CloudLinks)
            << QStringLiteral("云盘资料：资料包\n链接：https://pan.example.test/s/x\n提取码：ab12") + client;
        QTest::newRow("cloud link with an empty code")
            << "云盘资料" << "资料包" << "https://pan.example.test/s/x#" << int(ListStyle::CloudLinks)
            << QStringLiteral("云盘资料：资料包\n链接：https://pan.example.test/s/x\n提取码：") + client;
        QTest::newRow("cloud link without a code has no share text")
            << "云盘资料" << "资料包" << "https://pan.example.test/s/x" << int(ListStyle::CloudLinks) << QString();
        QTest::newRow("cloud link with two hashes has no share text")
            << "云盘资料" << "资料包" << "https://pan.example.test/s/x#a#b" << int(ListStyle::CloudLinks) << QString();
        QTest::newRow("percent signs stay as they are")
            << "视频教程" << "%1 教程" << "https://v.example.test/%20" << int(ListStyle::Links)
            << QStringLiteral("视频教程：%1 教程\n链接：https://v.example.test/%20") + client;
    }

    void listShareText()
    {
        QFETCH(QString, pageTitle);
        QFETCH(QString, title);
        QFETCH(QString, link);
        QFETCH(int, style);
        QFETCH(QString, expected);
        QCOMPARE(::listShareText(pageTitle, title, link, style), expected);
    }

    void parseCloudLink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("code");
        QTest::newRow("four characters") << "https://p.test/s#ab12" << true << "https://p.test/s" << "ab12";
        QTest::newRow("five characters") << "https://p.test/s#abc12" << true << "https://p.test/s" << "abc12";
        QTest::newRow("no hash") << "https://p.test/s" << false << "" << "";
        QTest::newRow("empty") << "" << false << "" << "";
    }

    void parseCloudLink()
    {
        QFETCH(QString, link);
        QFETCH(bool, valid);
        QFETCH(QString, url);
        QFETCH(QString, code);
        const CloudLink cloud = ::parseCloudLink(link);
        QCOMPARE(cloud.valid, valid);
        QCOMPARE(cloud.url, url);
        QCOMPARE(cloud.code, code);
    }
};

QTEST_APPLESS_MAIN(TestShareText)
#include "tst_sharetext.moc"
