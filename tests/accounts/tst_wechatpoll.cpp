// The WeChat sign-in's pairing code, addresses and poll-reply rules.
#include "wechatpoll.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>

// Tests the pure rules of WeChatPoll: reply parsing, code making and address building, with no
// network.
class TestWeChatPoll : public QObject
{
    Q_OBJECT
private slots:
    void reply_data();
    void reply();
    void pairingCode();
    void addresses();
};

// parsed is false only when the body is not JSON; signedIn needs uid as a JSON string holding a
// positive unsigned number and a numeric status other than 400.
void TestWeChatPoll::reply_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("userName");

    QTest::newRow("status 400 never signs in, whatever the uid")
        << QByteArray(R"({"status":400,"uid":"12","username":"amy"})") << true << false << QString();
    QTest::newRow("no status, string uid 12 signs in")
        << QByteArray(R"({"uid":"12","username":"李四"})") << true << true << QStringLiteral("李四");
    QTest::newRow("status 200 with a string uid")
        << QByteArray(R"({"status":200,"uid":"1024","username":"amy"})") << true << true << QStringLiteral("amy");
    // A numeric uid is not read as a string, so 12 here counts as no uid.
    QTest::newRow("uid as a json number does not count")
        << QByteArray(R"({"status":200,"uid":12,"username":"amy"})") << true << false << QString();
    QTest::newRow("uid zero keeps polling")
        << QByteArray(R"({"status":200,"uid":"0","username":"amy"})") << true << false << QString();
    QTest::newRow("uid of letters keeps polling")
        << QByteArray(R"({"status":200,"uid":"abc","username":"amy"})") << true << false << QString();
    QTest::newRow("negative uid is no unsigned number")
        << QByteArray(R"({"status":200,"uid":"-3","username":"amy"})") << true << false << QString();
    // "400" as a string is not a JSON number, so status is read as 0 and the string uid 7 signs
    // in.
    QTest::newRow("status as a string counts as 0")
        << QByteArray(R"({"status":"400","uid":"7","username":"amy"})") << true << true << QStringLiteral("amy");
    QTest::newRow("username missing gives an empty name")
        << QByteArray(R"({"status":200,"uid":"7"})") << true << true << QString();
    // A top-level array gives no object fields, so it parses but never signs in.
    QTest::newRow("array: an empty object, keeps polling") << QByteArray("[1,2]") << true << false << QString();
    QTest::newRow("not json stops the poll") << QByteArray("<html>502</html>") << false << false << QString();
    // An empty body does not parse, so it stops polling like any other non-JSON reply.
    QTest::newRow("empty body of a failed request stops the poll") << QByteArray() << false << false << QString();
}

void TestWeChatPoll::reply()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, parsed);
    QFETCH(bool, signedIn);
    QFETCH(QString, userName);
    const WeChatPoll::Reply reply = WeChatPoll::parseReply(body);
    QCOMPARE(reply.parsed, parsed);
    QCOMPARE(reply.signedIn, signedIn);
    QCOMPARE(reply.userName, userName);
}

void TestWeChatPoll::pairingCode()
{
    static const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
    QSet<QString> codes;
    // Fifty draws are enough to catch a constant or clock-seeded source without failing by chance
    // in normal runs.
    for (int i = 0; i < 50; ++i) {
        const QString code = WeChatPoll::makePairingCode();
        QVERIFY2(sixDigits.match(code).hasMatch(), qPrintable(code));
        codes.insert(code);
    }
    // Fifty draws from a million codes: one repeat happens about once in 800
    // runs, several only with a broken source (a clock seed, a constant).
    QVERIFY2(codes.size() >= 48, qPrintable(QString::number(codes.size())));
}

void TestWeChatPoll::addresses()
{
    const QString host = QStringLiteral("127.0.0.1:8443");
    // The code keeps its leading zero, so it is carried as text, and the port stays part of the
    // host.
    QCOMPARE(WeChatPoll::loginUrl(host, QStringLiteral("012345")),
             QStringLiteral("https://127.0.0.1:8443/source/plugin/onexin_oauthlogin/open/wechat/?action=login&rd=012345"));
    QCOMPARE(WeChatPoll::checkUrl(host, QStringLiteral("012345")),
             QStringLiteral("https://127.0.0.1:8443/source/plugin/onexin_oauthlogin/open/wechat/?action=check&rd=012345"));
    // The shown user text is the name followed by a fixed suffix in parentheses.
    QCOMPARE(WeChatPoll::userText(QStringLiteral("阿明")), QStringLiteral("阿明(微信扫码)"));
}

// Runs without a GUI application, since none of these functions touch widgets.
QTEST_GUILESS_MAIN(TestWeChatPoll)
#include "tst_wechatpoll.moc"
