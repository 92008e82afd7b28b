// The forum sign-in's request body and the reading of the forum's replies.
#include "forumlogin.h"

#include <QtTest>

using ForumLogin::LoginReply;

// Needed so that LoginReply::Kind can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(LoginReply::Kind)

class TestForumLogin : public QObject
{
    Q_OBJECT
private slots:
    void body_data();
    void body();
    void passwordHash_data();
    void passwordHash();
    void addresses();
    void reply_data();
    void reply();
    void resultText();
};

// Only the user name is percent-encoded, as UTF-8 with upper-case hex; letters, digits and the
// marks - . _ ~ stay as they are.
void TestForumLogin::body_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("encodedName");

    QTest::newRow("ascii letters and digits pass unchanged") << QStringLiteral("Alice42") << QByteArray("Alice42");
    QTest::newRow("chinese: three upper-case percent groups per character")
        << QStringLiteral("张三") << QByteArray("%E5%BC%A0%E4%B8%89");
    QTest::newRow("the four unreserved marks stay") << QStringLiteral("a-b.c_d~e") << QByteArray("a-b.c_d~e");
    // A blank becomes %20, not '+', and &, =, + and % are encoded, so a name like this one cannot
    // add or end a form field: the body still holds one password.
    QTest::newRow("form delimiters and blanks are encoded")
        << QStringLiteral("a b&password=x+y%") << QByteArray("a%20b%26password%3Dx%2By%25");
    QTest::newRow("mixed") << QStringLiteral("用户1") << QByteArray("%E7%94%A8%E6%88%B71");
}

void TestForumLogin::body()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, encodedName);
    // The hash the passwordHash rows expect for "123456"; it follows password= as it stands,
    // unencoded.
    const QString hash = QStringLiteral("e14fcd72fc01736928c70c08a0328de5");
    const QByteArray body = ForumLogin::loginBody(name, hash);
    QCOMPARE(body, QByteArray("mod=logging&action=login&loginsubmit=yes&infloat=yes&lssubmit=yes&inajax=1&username=")
                       + encodedName + "&password=e14fcd72fc01736928c70c08a0328de5");
    // Pure ASCII: the byte count is the Content-Length.
    for (char c : body)
        QVERIFY2(uchar(c) < 0x80, body.constData());
}

void TestForumLogin::passwordHash_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("hash");
    QTest::newRow("ascii") << QStringLiteral("123456") << QStringLiteral("e14fcd72fc01736928c70c08a0328de5");
    // ä and ö are hashed as one Latin-1 byte each, so this hash differs from the hash of the same
    // text's UTF-8 bytes.
    QTest::newRow("latin-1 bytes, not utf-8") << QStringLiteral("pässwörd")
                                              << QStringLiteral("2ca67a2dbf3a2f52ef5126a2ae8f8a2f");
}

void TestForumLogin::passwordHash()
{
    QFETCH(QString, password);
    QFETCH(QString, hash);
    QCOMPARE(ForumLogin::passwordHash(password), hash);
}

// The sign-in address is https and keeps the host's port; the registration address is plain http.
void TestForumLogin::addresses()
{
    QCOMPARE(ForumLogin::loginUrl(QStringLiteral("127.0.0.1:8443")),
             QStringLiteral("https://127.0.0.1:8443/member.php?mod=logging&action=login"));
    QCOMPARE(ForumLogin::registerUrl(QStringLiteral("bbs.example")),
             QStringLiteral("http://bbs.example/member.php?mod=astrelbbsregister"));
}

// The precedence these rows pin: the success marker wins over errorhandle_, which wins over a bare
// CDATA (Retry); with none of them the reply is Unrecognised, and each field a kind does not fill
// stays empty.
void TestForumLogin::reply_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<LoginReply::Kind>("kind");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("message");

    const QString success = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><![CDATA[<script type=\"text/javascript\" reload=\"1\">"
        "if(typeof succeedhandle_ls=='function') {succeedhandle_ls('https://bbs/', '欢迎您回来，"
        "<font color=\"#0099FF\">大侠</font>,uid:'1024'', {});}</script>]]></root>");
    // The display name is the text inside the font element up to "</font>,uid", and the quotes
    // round the uid are dropped, leaving 1024.
    QTest::newRow("success: quoted uid, display name from the font element")
        << success << LoginReply::Success << QStringLiteral("大侠") << QStringLiteral("1024") << QString();
    QTest::newRow("success: bare uid")
        << QStringLiteral("succeedhandle_ <font color=\"red\">Bob</font>,uid:77 more")
        << LoginReply::Success << QStringLiteral("Bob") << QStringLiteral("77") << QString();
    // Apostrophes are removed from the name, so O'Neil comes out as ONeil.
    QTest::newRow("success: apostrophes leave the display name too")
        << QStringLiteral("succeedhandle_ <font color='red'>O'Neil</font>,uid:'5'")
        << LoginReply::Success << QStringLiteral("ONeil") << QStringLiteral("5") << QString();
    // The uid is found even before the name; the name, lacking "</font>,uid", takes the rest of
    // the text.
    QTest::newRow("success: without </font>,uid the name runs to the end")
        << QStringLiteral("succeedhandle_ uid:9 <font color=\"x\">Tail text")
        << LoginReply::Success << QStringLiteral("Tail text") << QStringLiteral("9") << QString();
    QTest::newRow("success: first uid digits win")
        << QStringLiteral("succeedhandle_ <font color=\"x\">A</font>,uid:'12' uid:'34'")
        << LoginReply::Success << QStringLiteral("A") << QStringLiteral("12") << QString();
    // Empty quotes after uid: give SuccessWithoutUid with no name, uid or message.
    QTest::newRow("success marker without uid digits changes nothing")
        << QStringLiteral("succeedhandle_ <font color=\"x\">A</font>,uid:''") << LoginReply::SuccessWithoutUid
        << QString() << QString() << QString();

    // The message is the text after "<![CDATA[" and before the first "<script", not the argument
    // passed to errorhandle_ later.
    QTest::newRow("refusal: the text between the CDATA opening and <script")
        << QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><![CDATA[登录失败，您还可以尝试 4 次"
                          "<script type=\"text/javascript\" reload=\"1\">if(typeof errorhandle_ls=='function') "
                          "{errorhandle_ls('登录失败，您还可以尝试 4 次', {});}</script>]]></root>")
        << LoginReply::Refusal << QString() << QString() << QStringLiteral("登录失败，您还可以尝试 4 次");
    // With no "<script" the message keeps everything after the CDATA opening, "]]></root>"
    // included.
    QTest::newRow("refusal: without <script the message runs to the end")
        << QStringLiteral("<root><![CDATA[密码错误 errorhandle_]]></root>") << LoginReply::Refusal << QString()
        << QString() << QStringLiteral("密码错误 errorhandle_]]></root>");
    QTest::newRow("success marker wins over refusal")
        << QStringLiteral("errorhandle_ succeedhandle_ <font color=\"x\">A</font>,uid:1") << LoginReply::Success
        << QStringLiteral("A") << QStringLiteral("1") << QString();

    QTest::newRow("only CDATA asks for the request again")
        << QStringLiteral("<root><![CDATA[]]></root>") << LoginReply::Retry << QString() << QString() << QString();
    // Mixed-case markers and a lower-case cdata match nothing, so even Retry is not chosen.
    QTest::newRow("markers are case-sensitive")
        << QStringLiteral("SucceedHandle_ ErrorHandle_ cdata") << LoginReply::Unrecognised << QString()
        << QString() << QString();
    // An empty text, as from a failed request, is Unrecognised, not Retry.
    QTest::newRow("empty body of a failed request")
        << QString() << LoginReply::Unrecognised << QString() << QString() << QString();
}

void TestForumLogin::reply()
{
    QFETCH(QString, text);
    QFETCH(LoginReply::Kind, kind);
    QFETCH(QString, displayName);
    QFETCH(QString, uid);
    QFETCH(QString, message);
    const LoginReply reply = ForumLogin::parseLoginReply(text);
    QCOMPARE(reply.kind, kind);
    QCOMPARE(reply.displayName, displayName);
    QCOMPARE(reply.uid, uid);
    QCOMPARE(reply.message, message);
}

// The sign-in name, then the display name in parentheses, then " uid:" and the digits.
void TestForumLogin::resultText()
{
    QCOMPARE(ForumLogin::resultText(QStringLiteral("zhang"), QStringLiteral("张三"), QStringLiteral("42")),
             QStringLiteral("zhang(张三) uid:42"));
}

// Runs under a QCoreApplication: nothing here needs widgets.
QTEST_GUILESS_MAIN(TestForumLogin)
#include "tst_forumlogin.moc"
