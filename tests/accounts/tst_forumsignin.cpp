// Forum and WeChat sign-in against the stand-in forum, a real process on
// loopback whose authority the test trusts in-process: what the dialog
// sends, what it makes of each reply, what it stores, automatic sign-in
// through the badge, and the WeChat window's polling until the code is
// confirmed.
#include "accountsinstallation.h"
#include "holdingproxy.h"
#include "httpreplyparser.h"
#include "iconglyphs.h"
#include "madecertificates.h"
#include "modalwatcher.h"
#include "qtlogindialog.h"
#include "qtmessagetip.h"
#include "qtweixinloginwidget.h"
#include "standinforum.h"
#include "usermanagerwidget.h"
#include "wechatpoll.h"
#include "weixinlayout.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include <memory>

using namespace StandinForum;

namespace {

constexpr int kWaitMs = 30000;
const QString kSuperAdminText = QStringLiteral("超级管理员，欢迎您!");
const QString kWeChatCheck = QStringLiteral("/source/plugin/onexin_oauthlogin/open/wechat/?action=check&rd=");

QByteArray expectedBody(const QByteArray &encodedName, const QString &hash)
{
    return "mod=logging&action=login&loginsubmit=yes&infloat=yes&lssubmit=yes&inajax=1&username=" + encodedName
           + "&password=" + hash.toLatin1();
}

QString resultOf(const User &user)
{
    return user.nameText() + QLatin1Char('(') + QString::fromUtf8(user.display) + QStringLiteral(") uid:")
           + QLatin1String(user.uid);
}

} // namespace

class TestForumSignIn : public QObject
{
    Q_OBJECT
private:
    Fixture m_forum;
    StandinProcess *m_server = nullptr;
    AccountsInstallation *m_install = nullptr;
    std::unique_ptr<QtLoginDialog> m_dialog;
    QTemporaryDir m_otherFiles;

    QList<Request> signIns() const { return m_forum.requestsTo(QLatin1String(ForumLogin::kLoginPath)); }
    QList<Request> weChatChecks(const QString &code) const { return m_forum.requestsTo(kWeChatCheck + code); }

    QLineEdit *userName() const { return m_dialog->findChildren<QLineEdit *>().value(0); }
    QLineEdit *password() const { return m_dialog->findChildren<QLineEdit *>().value(1); }
    QPushButton *loginButton() const
    {
        for (QPushButton *button : m_dialog->findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("登  录"))
                return button;
        }
        return nullptr;
    }
    void newDialog()
    {
        m_dialog = std::make_unique<QtLoginDialog>();
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    }
    void type(const QString &name, const QString &pass)
    {
        userName()->setText(name);
        password()->selectAll();
        password()->del();
        QTest::keyClicks(password(), pass);
    }
    void press() { QTest::mouseClick(loginButton(), Qt::LeftButton); }
    // Starts a second stand-in with the same users and extra options, and
    // points the forum at it.
    std::unique_ptr<StandinProcess> startOther(const QStringList &options)
    {
        const QString users = writeUsers(m_otherFiles);
        if (users.isEmpty())
            return nullptr;
        auto server = std::make_unique<StandinProcess>(QStringList{QStringLiteral("--users"), users} + options);
        if (!server->start()) {
            qWarning() << server->error();
            return nullptr;
        }
        CertTrust::addTrustedCaFile(server->caFile());
        m_install->setForumHost(server->hostAndPort());
        return server;
    }
    // Rows stamped after this time were written by the code under test.
    void stampStoredRowsIn2020()
    {
        QtSqliteManager::instance()->setClock([] { return QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)); });
    }
    void remember(const User &user)
    {
        stampStoredRowsIn2020();
        QtSqliteManager::instance()->saveUser(user.nameText(), user.hash(), 0);
        QtSqliteManager::instance()->setClock([] { return QDateTime(QDate(2031, 6, 7), QTime(8, 9, 10)); });
    }
    static QString row(const User &user, const QString &time)
    {
        return user.nameText() + QLatin1Char('|') + user.hash() + QStringLiteral("|0|") + time;
    }

    // The client hung up on the spoiled answer having taken no more than a
    // reply's head may hold and what the sockets between hold.
    static bool tookLittle(const StandinProcess &server)
    {
        if (!QTest::qWaitFor([&] { return !server.spoiledTaken().isEmpty(); }, kWaitMs))
            return false;
        const qint64 taken = server.spoiledTaken().first();
        if (taken > HttpReplyParser::kMaxHeadBytes + StandinProcess::kSocketSlack) {
            qWarning() << "the client took" << taken << "bytes";
            return false;
        }
        return true;
    }

    // A WeChat window whose code is confirmed at server: its first poll is
    // cancelled, polling stops and nobody is signed in. *code: the window's.
    void confirmedPollIsCancelled(const StandinProcess &server, QString *code)
    {
        QtWeixinLoginWidget window;
        window.show();
        *code = window.pairingCode();
        QCOMPARE(get(server.hostAndPort(), QStringLiteral("/standin/wechat/confirm?rd=") + *code).trimmed(),
                 QByteArray("confirmed"));
        QList<QNetworkReply::NetworkError> errors;
        connect(window.findChild<QNetworkAccessManager *>(), &QNetworkAccessManager::finished, this,
                [&errors](QNetworkReply *reply) { errors << reply->error(); });
        QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, kWaitMs);
        QCOMPARE(errors.first(), QNetworkReply::OperationCanceledError);
        QVERIFY(!window.isPolling());
        QVERIFY(!window.isSignedIn());
        QVERIFY(!window.isAccepting());
        QVERIFY(!g_isLoggedIn);
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<QNetworkReply *>(); // for the spies on the manager's finished()
        m_forum.start();
        m_server = &m_forum.server();
        m_install = &m_forum.install();
    }
    void init()
    {
        g_isLoggedIn = false;
        m_install->setForumHost(m_server->hostAndPort());
        m_install->removeSetting(kKeySuperAdminName);
        m_install->setSetting(kKeyAutoLogin, false);
        m_install->clearUsers();
        QtSqliteManager::instance()->setClock([] { return QDateTime(QDate(2031, 6, 7), QTime(8, 9, 10)); });
        QtMessageTip::instance()->hide();
        m_forum.mark();
    }
    void cleanup()
    {
        m_dialog.reset();
        QtSqliteManager::instance()->setClock(nullptr);
    }

    // The bytes on the wire, the 500 ms step, the result and the stored row.
    void signIn_data()
    {
        QTest::addColumn<int>("userIndex");
        QTest::addColumn<QByteArray>("encodedName");
        QTest::newRow("ascii name") << 0 << QByteArray("amy");
        QTest::newRow("chinese name: three upper-case percent groups per character")
            << 1 << QByteArray("%E5%BC%A0%E4%B8%89");
    }
    void signIn()
    {
        QFETCH(int, userIndex);
        QFETCH(QByteArray, encodedName);
        const User &user = userIndex == 0 ? kAmy : kZhang;
        newDialog();
        QSignalSpy results(m_dialog.get(), &QtLoginDialog::signalLoginResult);
        type(user.nameText(), user.passwordText());
        press();
        QVERIFY(m_dialog->requestInFlight());

        auto *network = m_dialog->findChild<QNetworkAccessManager *>();
        QVERIFY(network);
        QByteArray contentLength;
        QByteArray contentType;
        int resultsAtReply = -1;
        QStringList rowsAtReply{QStringLiteral("not seen")};
        QElapsedTimer sinceReply;
        // Connected after the dialog's own slot, so it runs right after it.
        connect(network, &QNetworkAccessManager::finished, this, [&](QNetworkReply *reply) {
            contentLength = reply->request().rawHeader("Content-Length");
            contentType = reply->request().header(QNetworkRequest::ContentTypeHeader).toByteArray();
            resultsAtReply = results.count();
            rowsAtReply = m_install->userRows();
            sinceReply.start();
        });
        QVERIFY(results.wait(kWaitMs));
        const qint64 delay = sinceReply.elapsed();

        const QList<Request> sent = signIns();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().method, QStringLiteral("POST"));
        QCOMPARE(sent.first().target, QString::fromLatin1(ForumLogin::kLoginPath));
        QCOMPARE(sent.first().body, expectedBody(encodedName, user.hash()));
        QCOMPARE(contentLength, QByteArray::number(sent.first().body.size()));
        QCOMPARE(contentType, QByteArray("application/x-www-form-urlencoded"));

        // Nothing reported or stored when the reply came; both 500 ms later
        // (a timer fires at most 5 % early).
        QCOMPARE(resultsAtReply, 0);
        QCOMPARE(rowsAtReply, QStringList());
        QVERIFY2(delay >= 475, qPrintable(QString::number(delay)));
        QCOMPARE(results.count(), 1);
        // The forum quotes the uid ("uid:'1024'"): the result has the bare digits.
        QCOMPARE(results.first().first().toString(), resultOf(user));
        QVERIFY(g_isLoggedIn);
        QCOMPARE(m_install->userRows(), QStringList{row(user, QStringLiteral("2031/06/07 08:09:10"))});
        QVERIFY(!m_dialog->requestInFlight());
    }

    void refusal()
    {
        newDialog();
        QSignalSpy results(m_dialog.get(), &QtLoginDialog::signalLoginResult);
        type(kAmy.nameText(), QStringLiteral("wrong-password"));
        press();
        QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->requestInFlight(), kWaitMs);

        // Exactly the forum's message, from between the CDATA opening and <script.
        const QString message = QStringLiteral("登录失败，用户名或密码错误");
        QtMessageTip *tip = QtMessageTip::instance();
        QVERIFY(tip->isVisible());
        QCOMPARE(tip->text(), message);
        QCOMPARE(tip->pos(), password()->mapToGlobal(password()->rect().bottomLeft()));
        QCOMPARE(results.count(), 0);
        QVERIFY(!g_isLoggedIn);
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(userName()->text(), kAmy.nameText());
        QCOMPARE(password()->text(), QStringLiteral("wrong-password"));
        QCOMPARE(m_install->userRows(), QStringList());

        // The user may try again at once.
        type(kAmy.nameText(), kAmy.passwordText());
        press();
        QVERIFY(results.wait(kWaitMs));
        QVERIFY(g_isLoggedIn);
    }

    // A reply holding only "CDATA" is answered with at most three repeats;
    // a new press starts a new count.
    void boundedRepeats()
    {
        auto cdata = startOther({QStringLiteral("--login-reply"), QStringLiteral("cdata")});
        QVERIFY(cdata);
        newDialog();
        type(kAmy.nameText(), kAmy.passwordText());
        for (int round = 1; round <= 2; ++round) {
            press();
            QTRY_COMPARE_WITH_TIMEOUT(signInRequests(*cdata).size(), 4 * round, kWaitMs);
            // The last repeat's reply clears inFlight without sending again.
            QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->requestInFlight(), kWaitMs);
            QCOMPARE(signInRequests(*cdata).size(), 4 * round);
        }
        for (const Request &request : signInRequests(*cdata))
            QCOMPARE(request.body, expectedBody("amy", kAmy.hash()));
        QVERIFY(!g_isLoggedIn);
    }

    // The forum's certificate, from an authority the process trusts, must
    // name the forum's host among its alternative names, as the pages'
    // must. Qt's own check would take the common name; a certificate that
    // names the host only there is refused once the handshake is done,
    // before the request (the password's hash) goes out.
    void forumCertificateNamesTheHost_data()
    {
        QTest::addColumn<QString>("names");
        QTest::addColumn<bool>("signsIn");
        QTest::newRow("alternative address of the host") << "subjectAltName=IP:127.0.0.1" << true;
        QTest::newRow("common name only") << "" << false;
        QTest::newRow("common name beside another alternative name") << "subjectAltName=DNS:localhost" << false;
    }
    void forumCertificateNamesTheHost()
    {
        QFETCH(QString, names);
        QFETCH(bool, signsIn);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString d = dir.path();
        QVERIFY(makeTestAuthority(d));
        QVERIFY(makeServerCertificate(d, QStringLiteral("127.0.0.1"), names));
        QCOMPARE(CertTrust::addTrustedCaFile(d + "/ca.pem"), 1);
        auto forum = startOther({"--users", writeUsers(dir), "--cert", d + "/chain.pem", "--key", d + "/server.key"});
        QVERIFY(forum);

        newDialog();
        QSignalSpy results(m_dialog.get(), &QtLoginDialog::signalLoginResult);
        type(kAmy.nameText(), kAmy.passwordText());
        press();
        QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->requestInFlight(), kWaitMs);
        QCOMPARE(signInRequests(*forum).size(), signsIn ? 1 : 0);
        if (signsIn)
            QVERIFY(results.wait(kWaitMs));
        QCOMPARE(g_isLoggedIn, signsIn);
        // Refused like an unreachable forum: the dialog can be used again.
        QVERIFY(m_dialog->isEnabled());
    }

    void shortPasswordSendsNothing()
    {
        newDialog();
        type(kAmy.nameText(), QStringLiteral("12345"));
        press();
        QVERIFY(!m_dialog->requestInFlight());
        QCOMPARE(QtMessageTip::instance()->text(), QStringLiteral("用户密码格式不正确，请检查后再试！"));
        // Six characters go out (and are refused): the log then holds that
        // request alone.
        type(kAmy.nameText(), QStringLiteral("123456"));
        press();
        QVERIFY(m_dialog->requestInFlight());
        QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->requestInFlight(), kWaitMs);
        const QList<Request> sent = signIns();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().body, expectedBody("amy", ForumLogin::passwordHash(QStringLiteral("123456"))));
    }

    void twoQuickPressesSendOne()
    {
        newDialog();
        QSignalSpy results(m_dialog.get(), &QtLoginDialog::signalLoginResult);
        type(kAmy.nameText(), kAmy.passwordText());
        QTest::keyClick(password(), Qt::Key_Return);
        QTest::keyClick(password(), Qt::Key_Return);
        press();
        QVERIFY(results.wait(kWaitMs));
        QCOMPARE(signIns().size(), 1);
        QCOMPARE(results.count(), 1);
    }

    // A press in the 500 ms between a success reply and the check-ok step
    // sends nothing, so what is stored and reported is the user the forum
    // accepted, never a password it has not checked. Afterwards the button
    // works again.
    void pressBeforeCheckOk()
    {
        newDialog();
        QSignalSpy results(m_dialog.get(), &QtLoginDialog::signalLoginResult);
        type(kAmy.nameText(), kAmy.passwordText());
        press();
        auto *network = m_dialog->findChild<QNetworkAccessManager *>();
        QVERIFY(network);
        bool pressedInTheGap = false;
        // Connected after the dialog's own slot: runs right after the success reply.
        connect(network, &QNetworkAccessManager::finished, this, [&] {
            if (pressedInTheGap)
                return;
            pressedInTheGap = true;
            type(kZhang.nameText(), kZhang.passwordText());
            press();
            QTest::keyClick(password(), Qt::Key_Return);
        });
        QVERIFY(results.wait(kWaitMs));
        QVERIFY(pressedInTheGap);
        QCOMPARE(results.count(), 1);
        QCOMPARE(results.first().first().toString(), resultOf(kAmy));
        QCOMPARE(m_install->userRows(), QStringList{row(kAmy, QStringLiteral("2031/06/07 08:09:10"))});
        QCOMPARE(signIns().size(), 1);
        QVERIFY(!m_dialog->requestInFlight());

        press();
        QVERIFY(m_dialog->requestInFlight());
        QVERIFY(results.wait(kWaitMs));
        QCOMPARE(results.last().first().toString(), resultOf(kZhang));
        QCOMPARE(signIns().size(), 2);
        QCOMPARE(signIns().last().body, expectedBody("%E5%BC%A0%E4%B8%89", kZhang.hash()));
    }

    // A forum that never answers: the request is abandoned after the time
    // limit and the button works again. The limit is cut short only once
    // the forum holds the request, so a slow machine cannot abandon it
    // before it is sent.
    void neverAnswered()
    {
        auto silent = startOther({QStringLiteral("--hang"), QLatin1String(ForumLogin::kLoginPath)});
        QVERIFY(silent);
        newDialog();
        QCOMPARE(m_dialog->requestTimeout(), QtLoginDialog::kRequestTimeoutMs);
        type(kAmy.nameText(), kAmy.passwordText());
        for (int sent = 1; sent <= 2; ++sent) {
            m_dialog->setRequestTimeout(QtLoginDialog::kRequestTimeoutMs);
            press();
            QVERIFY(m_dialog->requestInFlight());
            QTRY_COMPARE_WITH_TIMEOUT(signInRequests(*silent).size(), sent, kWaitMs);
            QVERIFY(m_dialog->requestInFlight());
            m_dialog->setRequestTimeout(0);
            QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->requestInFlight(), kWaitMs);
            QVERIFY(!g_isLoggedIn);
        }
    }

    // A reply longer than the forum's sign-in answer can be is cut off
    // where it passes that size and counts as no answer: nobody is signed
    // in, nothing is repeated, and the button works again. Blanks within the
    // size change nothing. So is a head without end, of which the forum
    // could write no more than the bound and what the sockets hold.
    void oversizedReply_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("signedIn");
        const QString prefix = QStringLiteral(":/member.php");
        QTest::newRow("success reply with blanks within the size")
            << QStringList{"--pad", QString::number(1000) + prefix} << true;
        QTest::newRow("success reply with blanks past the size")
            << QStringList{"--pad", QString::number(ForumLogin::kReplyLimit) + prefix} << false;
        QTest::newRow("reply without end") << QStringList{"--endless", "/member.php"} << false;
        QTest::newRow("header lines without end") << QStringList{"--spoil", "header-lines:/member.php"} << false;
        QTest::newRow("one header line without end") << QStringList{"--spoil", "header-line:/member.php"} << false;
        QTest::newRow("a status line without end") << QStringList{"--spoil", "status-line:/member.php"} << false;
    }
    void oversizedReply()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, signedIn);
        auto server = startOther(options);
        QVERIFY(server);
        newDialog();
        // Only the size may end the request here, never the time.
        m_dialog->setRequestTimeout(24 * 3600 * 1000);
        QSignalSpy results(m_dialog.get(), &QtLoginDialog::signalLoginResult);
        type(kAmy.nameText(), kAmy.passwordText());
        press();
        QVERIFY(m_dialog->requestInFlight());
        QList<QNetworkReply::NetworkError> errors;
        connect(m_dialog->findChild<QNetworkAccessManager *>(), &QNetworkAccessManager::finished, this,
                [&errors](QNetworkReply *reply) { errors << reply->error(); });
        QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->requestInFlight(), kWaitMs);
        if (signedIn) {
            QVERIFY(results.wait(kWaitMs));
            QCOMPARE(results.first().first().toString(), resultOf(kAmy));
            QVERIFY(g_isLoggedIn);
            return;
        }
        QCOMPARE(errors, QList<QNetworkReply::NetworkError>{QNetworkReply::OperationCanceledError});
        QVERIFY(!results.wait(600)); // past the 500 ms step a success would take
        QVERIFY(!g_isLoggedIn);
        QVERIFY(!QtMessageTip::instance()->isVisible());
        QCOMPARE(m_install->userRows(), QStringList());
        QCOMPARE(signInRequests(*server).size(), 1);
        if (options.contains(QStringLiteral("--spoil")))
            QVERIFY(tookLittle(*server));
        // Usable again: a forum that answers as it should signs the user in.
        m_install->setForumHost(m_server->hostAndPort());
        press();
        QVERIFY(results.wait(kWaitMs));
        QVERIFY(g_isLoggedIn);
    }

    // What the sign-in button sends and stores depending on where the
    // password came from.
    void storedOrNot_data()
    {
        QTest::addColumn<int>("userIndex");
        QTest::addColumn<bool>("prefilled");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("stored");
        QTest::newRow("pre-filled stored hash: sent unchanged, nothing stored") << 0 << true << false << false;
        QTest::newRow("pre-filled, then typed over: hashed and stored") << 0 << true << true << true;
        QTest::newRow("typed password of 32 characters: never stored") << 2 << false << true << false;
    }
    void storedOrNot()
    {
        QFETCH(int, userIndex);
        QFETCH(bool, prefilled);
        QFETCH(bool, edit);
        QFETCH(bool, stored);
        const User &user = userIndex == 0 ? kAmy : kLong;
        if (prefilled) {
            remember(user);
            m_install->setSetting(kKeyAutoLogin, true);
        }
        newDialog();
        if (prefilled)
            QCOMPARE(password()->text(), user.hash());
        if (edit)
            type(user.nameText(), user.passwordText());
        QSignalSpy results(m_dialog.get(), &QtLoginDialog::signalLoginResult);
        press();
        QVERIFY(results.wait(kWaitMs));
        QCOMPARE(results.first().first().toString(), resultOf(user));
        QCOMPARE(signIns().size(), 1);
        QCOMPARE(signIns().first().body, expectedBody(user.name, user.hash()));
        QStringList rows;
        if (prefilled)
            rows << row(user, QLatin1String(stored ? "2031/06/07 08:09:10" : "2020/01/02 03:04:05"));
        else if (stored)
            rows << row(user, QStringLiteral("2031/06/07 08:09:10"));
        QCOMPARE(m_install->userRows(), rows);
    }

    // The administrator's name signs in without asking the forum.
    void superAdministrator()
    {
        m_install->setSetting(kKeySuperAdminName, kAmy.nameText());
        newDialog();
        QSignalSpy results(m_dialog.get(), &QtLoginDialog::signalLoginResult);
        type(kAmy.nameText(), QStringLiteral("x"));
        press();
        QCOMPARE(results.count(), 1);
        QCOMPARE(results.first().first().toString(), kSuperAdminText);
        QVERIFY(g_isLoggedIn);
        QVERIFY(!m_dialog->requestInFlight());
        QCOMPARE(signIns().size(), 0);
        QCOMPARE(m_install->userRows(), QStringList());
    }

    // The start-up path: the badge sends the stored hash, the dialog runs
    // modally until the sign-in has ended, nothing is stored, and the dialog
    // is deleted only once control is back in the event loop.
    void automaticSignIn()
    {
        remember(kAmy);
        m_install->setSetting(kKeyAutoLogin, true);
        UserManagerWidget badge;
        QPointer<QtLoginDialog> dialog;
        ModalWatcher watcher([&](QWidget *modal) { dialog = qobject_cast<QtLoginDialog *>(modal); });
        badge.autoLogin();
        QVERIFY(dialog);
        QVERIFY(!dialog->isVisible());
        QVERIFY(badge.loginDialog() == nullptr);
        QCOMPARE(badge.userText(), resultOf(kAmy));
        QVERIFY(g_isLoggedIn);
        QCOMPARE(signIns().size(), 1);
        QCOMPARE(signIns().first().body, expectedBody("amy", kAmy.hash()));
        QCOMPARE(m_install->userRows(), QStringList{row(kAmy, QStringLiteral("2020/01/02 03:04:05"))});
        QCOMPARE(QtMessageTip::instance()->text(), QStringLiteral("欢迎您回来，系统登录成功!"));
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), kWaitMs);
    }

    // A refused automatic sign-in leaves the dialog over the program, with
    // the forum's message, until the user closes it; the badge keeps it.
    void automaticSignInRefused()
    {
        stampStoredRowsIn2020();
        QtSqliteManager::instance()->saveUser(kAmy.nameText(), ForumLogin::passwordHash(QStringLiteral("old-one")), 0);
        m_install->setSetting(kKeyAutoLogin, true);
        UserManagerWidget badge;
        bool tipShown = false;
        ModalWatcher watcher([&](QWidget *modal) {
            auto *poll = new Poller([&tipShown, modal] {
                tipShown = QtMessageTip::instance()->isVisible() && !QtMessageTip::instance()->isToast();
                if (tipShown)
                    qobject_cast<QDialog *>(modal)->reject();
                return tipShown;
            });
            poll->setParent(modal);
        });
        badge.autoLogin();
        QVERIFY(tipShown);
        QVERIFY(!g_isLoggedIn);
        QCOMPARE(badge.userText(), QString());
        QVERIFY(badge.loginDialog() != nullptr);
        QCOMPARE(signIns().size(), 1);
    }

    void weChat()
    {
        QtWeixinLoginWidget window;
        QSignalSpy accepted(&window, &QDialog::accepted);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QString code = window.pairingCode();
        // Polls go out and are answered "not yet" until the code is confirmed.
        QTRY_VERIFY_WITH_TIMEOUT(weChatChecks(code).size() >= 1, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(window.isPolling(), kWaitMs);
        QVERIFY(!window.isSignedIn());
        QCOMPARE(get(m_server->hostAndPort(), QStringLiteral("/standin/wechat/confirm?rd=") + code).trimmed(),
                 QByteArray("confirmed"));

        QTRY_VERIFY_WITH_TIMEOUT(window.isSignedIn(), kWaitMs);
        // Signed in only as the window accepts, a second later.
        QVERIFY(window.isAccepting());
        QVERIFY(!g_isLoggedIn);
        QCOMPARE(window.userInfo(), QStringLiteral("amy(微信扫码)"));
        // "扫码成功" in the fixed success green under the hint.
        const QImage image = window.grab().toImage();
        const QRect state = WeixinLayout::rects(window.size()).state;
        bool green = false;
        for (int y = state.top(); y <= state.bottom() && !green; ++y)
            for (int x = state.left(); x <= state.right() && !green; ++x)
                green = QColor(image.pixel(x, y)) == QColor(QStringLiteral("#34c388"));
        QVERIFY(green);
        QVERIFY(accepted.wait(kWaitMs));
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QVERIFY(g_isLoggedIn);
        QVERIFY(!window.isVisible());
        QVERIFY(!window.isPolling());
    }

    // Closed in the second between "扫码成功" and the acceptance, the window
    // ends Rejected as the badge sees it, and nobody is signed in: the flag
    // stays off and the window does not accept later.
    void weChatClosedBeforeAccepting()
    {
        QtWeixinLoginWidget window;
        bool closedInTheGap = false;
        QTimer::singleShot(0, &window, [&] {
            QCOMPARE(get(m_server->hostAndPort(), QStringLiteral("/standin/wechat/confirm?rd=") + window.pairingCode())
                         .trimmed(),
                     QByteArray("confirmed"));
            auto *poll = new Poller([&] {
                if (!window.isSignedIn())
                    return false;
                closedInTheGap = true;
                QTest::mouseClick(window.findChild<QToolButton *>(QStringLiteral("btnClose")), Qt::LeftButton);
                return true;
            });
            poll->setParent(&window);
        });
        QCOMPARE(window.exec(), int(QDialog::Rejected));
        QVERIFY(closedInTheGap);
        QVERIFY(!g_isLoggedIn);
        QVERIFY(!window.isAccepting());
        QVERIFY(!window.isPolling());
        QCOMPARE(window.result(), int(QDialog::Rejected));
    }

    // Through the badge: the window runs modally, the badge takes its text
    // and glyph, and the window goes.
    void weChatThroughBadge()
    {
        UserManagerWidget badge;
        ModalWatcher watcher([&](QWidget *modal) {
            auto *window = qobject_cast<QtWeixinLoginWidget *>(modal);
            QVERIFY(window);
            get(m_server->hostAndPort(), QStringLiteral("/standin/wechat/confirm?rd=") + window->pairingCode());
        });
        QVERIFY(QMetaObject::invokeMethod(&badge, "SltThirdLogin", Q_ARG(int, WeChatLogin)));
        QVERIFY(watcher.fired);
        QCOMPARE(badge.userText(), QStringLiteral("amy(微信扫码)"));
        QCOMPARE(badge.glyph(), QChar(Glyph::WeChat));
        QVERIFY(g_isLoggedIn);
        QVERIFY(badge.findChildren<QtWeixinLoginWidget *>().isEmpty());
        QCOMPARE(m_install->userRows(), QStringList());
    }

    // A poll reply longer than the plugin's answer can be is cut off where it
    // passes that size and counts as one that is not JSON: polling stops and
    // nobody is signed in, even when the reply says the code was confirmed.
    void weChatOversizedReply_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("confirming reply with blanks past the size")
            << QStringList{"--pad", QStringLiteral("%1:/source/plugin/").arg(WeChatPoll::kReplyLimit)};
        QTest::newRow("reply without end") << QStringList{"--endless", "/source/plugin/"};
        QTest::newRow("header lines without end") << QStringList{"--spoil", "header-lines:/source/plugin/"};
        QTest::newRow("one header line without end") << QStringList{"--spoil", "header-line:/source/plugin/"};
        QTest::newRow("a status line without end") << QStringList{"--spoil", "status-line:/source/plugin/"};
    }
    void weChatOversizedReply()
    {
        QFETCH(QStringList, options);
        auto server = startOther(options);
        QVERIFY(server);
        QString code;
        confirmedPollIsCancelled(*server, &code);
        if (options.contains(QStringLiteral("--spoil")))
            QVERIFY(tookLittle(*server));
    }

    // A poll whose reply drips in a byte a second is given up after the
    // poll's time limit (cut short here), and polling goes on: the next poll
    // goes out as after a reply that said "not yet".
    void weChatDrippingReply()
    {
        auto server = startOther({"--spoil", "drip:/source/plugin/"});
        QVERIFY(server);
        QtWeixinLoginWidget window;
        QCOMPARE(window.pollTimeout(), QtWeixinLoginWidget::kPollTimeoutMs);
        window.setPollTimeout(200);
        window.show();
        const QString code = window.pairingCode();
        QList<QNetworkReply::NetworkError> errors;
        connect(window.findChild<QNetworkAccessManager *>(), &QNetworkAccessManager::finished, this,
                [&errors](QNetworkReply *reply) { errors << reply->error(); });
        QTRY_VERIFY_WITH_TIMEOUT(errors.size() >= 1, kWaitMs);
        QCOMPARE(errors.first(), QNetworkReply::OperationCanceledError);
        QVERIFY(window.isPolling());
        QTRY_VERIFY_WITH_TIMEOUT(requests(*server, kWeChatCheck + code).size() >= 2, kWaitMs);
        QVERIFY(!window.isSignedIn());
        QVERIFY(!g_isLoggedIn);
        window.hide();
    }

    // The WeChat poll goes to the forum too: a certificate that names the
    // host only in its common name is refused before the poll is sent, and
    // a code confirmed there signs nobody in.
    void weChatCertificateNamesTheHost()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString d = dir.path();
        QVERIFY(makeTestAuthority(d));
        QVERIFY(makeServerCertificate(d, QStringLiteral("127.0.0.1"), QString()));
        QCOMPARE(CertTrust::addTrustedCaFile(d + "/ca.pem"), 1);
        auto forum = startOther({"--cert", d + "/chain.pem", "--key", d + "/server.key"});
        QVERIFY(forum);
        QString code;
        confirmedPollIsCancelled(*forum, &code);
        QVERIFY(!code.isEmpty());
        QVERIFY(requests(*forum, kWeChatCheck + code).isEmpty());
    }

    // A reply that reaches the window after it was hidden changes nothing:
    // no sign-in, no polling while hidden.
    void weChatReplyAfterHide_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("waiting reply does not restart polling") << false;
        QTest::newRow("signed-in reply does not sign in") << true;
    }
    void weChatReplyAfterHide()
    {
        QFETCH(bool, confirmed);
        HoldingProxy proxy(m_server->port());
        m_install->setForumHost(proxy.hostAndPort());
        QtWeixinLoginWidget window;
        window.show();
        const QString code = window.pairingCode();
        auto *network = window.findChild<QNetworkAccessManager *>();
        QVERIFY(network);
        QSignalSpy replies(network, &QNetworkAccessManager::finished);
        // The first poll opens the connection and is answered "not yet".
        QTRY_VERIFY_WITH_TIMEOUT(replies.count() == 1 && window.isPolling(), kWaitMs);
        if (confirmed)
            get(m_server->hostAndPort(), QStringLiteral("/standin/wechat/confirm?rd=") + code);
        proxy.hold();
        // The second poll, on a connection of its own, waits in the relay.
        QTRY_VERIFY_WITH_TIMEOUT(proxy.connections() == 2 && proxy.heldBytes() > 0, kWaitMs);
        window.hide();
        proxy.release();
        QVERIFY(replies.wait(kWaitMs));
        QCOMPARE(weChatChecks(code).size(), 2);
        QVERIFY(!window.isPolling());
        QVERIFY(!window.isSignedIn());
        QVERIFY(!g_isLoggedIn);
        QCOMPARE(window.userInfo(), QString());
        QCOMPARE(proxy.connections(), 2);
    }
};

QTEST_MAIN(TestForumSignIn)
#include "tst_forumsignin.moc"
