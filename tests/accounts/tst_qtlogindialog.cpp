// The forum sign-in dialog without a forum: its page, the checks made before
// anything is sent, the AutoLogin option, the super administrator, the
// registration and forgotten-password pages and the third-party buttons.
// The sign-in against a real (stand-in) forum is in tst_forumsignin.
#include "accountsinstallation.h"
#include "iconglyphs.h"
#include "qtlogindialog.h"
#include "qtmessagebox.h"
#include "qtmessagetip.h"
#include "qttitlebar.h"
#include "urlcatcher.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include <memory>

namespace {

// The tip and signal texts are compared verbatim with what the dialog shows.
const QString kEmptyNameTip = QStringLiteral("用户名不能为空！");
const QString kBadPasswordTip = QStringLiteral("用户密码格式不正确，请检查后再试！");
const QString kSuperAdminText = QStringLiteral("超级管理员，欢迎您!");

// Finds a push button by its exact text, including the double spaces in labels such as "登  录".
// Returns nullptr when no button matches, which page() checks with QVERIFY2.
QPushButton *button(QWidget *dialog, const QString &text)
{
    const auto buttons = dialog->findChildren<QPushButton *>();
    for (QPushButton *b : buttons) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// Looks up the line edits in findChildren order; value() returns nullptr for an index out of
// range. The helpers below take index 0 as the user name and index 1 as the password.
QLineEdit *field(QWidget *dialog, int index)
{
    return dialog->findChildren<QLineEdit *>().value(index);
}

} // namespace

class TestQtLoginDialog : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<AccountsInstallation> m_install;
    // Rebuilt by newDialog in every init, and by some tests after they change settings.
    std::unique_ptr<QtLoginDialog> m_dialog;

    QLineEdit *userName() const { return field(m_dialog.get(), 0); }
    QLineEdit *password() const { return field(m_dialog.get(), 1); }
    QCheckBox *autoLoginBox() const { return m_dialog->findChild<QCheckBox *>(); }
    QButtonGroup *thirdGroup() const { return m_dialog->findChild<QButtonGroup *>(); }
    // The old dialog is destroyed before the new one is built. The new dialog reads its settings
    // when it is created, so tests that change a setting call this afterwards. Waiting for
    // exposure lets mouse and key events reach the dialog.
    void newDialog()
    {
        m_dialog.reset();
        m_dialog = std::make_unique<QtLoginDialog>();
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    }
    // The name is set directly, while the password is typed key by key so the field handles each
    // character as user input.
    void fill(const QString &name, const QString &pass)
    {
        userName()->setText(name);
        password()->clear();
        QTest::keyClicks(password(), pass);
    }
    // Gives the widget's bottom-left corner in global coordinates, which is where the message tip
    // is expected to appear.
    static QPoint bottomLeftOf(QWidget *widget) { return widget->mapToGlobal(widget->rect().bottomLeft()); }

private slots:
    void initTestCase()
    {
        m_install = std::make_unique<AccountsInstallation>();
    }
    void init()
    {
        g_isLoggedIn = false;
        g_systemWebView = false;
        // Removes the super administrator name, turns AutoLogin off and forgets remembered users,
        // so every test function starts from the same settings.
        m_install->removeSetting(kKeySuperAdminName);
        m_install->setSetting(kKeyAutoLogin, false);
        m_install->clearUsers();
        // The tip is a shared instance that outlives each dialog, so it is hidden here to keep a
        // tip from an earlier test from passing a visibility check.
        QtMessageTip::instance()->hide();
        newDialog();
    }
    void cleanup()
    {
        // Removes the message box hook, whose lambda captures locals of the test that set it, so
        // it is never called once those locals are gone.
        QtMessageBox::setTestHook(nullptr);
        m_dialog.reset();
    }

    void page()
    {
        QCOMPARE(m_dialog->size(), QSize(225, 336));
        // Equal minimum and maximum sizes mean the dialog cannot be resized.
        QCOMPARE(m_dialog->minimumSize(), m_dialog->maximumSize());
        QVERIFY(m_dialog->windowFlags() & Qt::FramelessWindowHint);
        auto *title = m_dialog->findChild<QtTitleBar *>(QStringLiteral("dialogTitle"));
        QVERIFY(title);
        QCOMPARE(title->titleBarType(), int(QtTitleBar::DialogTitle));
        // The product label is a direct child named winTitle, looked up apart from any winTitle
        // inside the title bar.
        auto *product = m_dialog->findChild<QLabel *>(QStringLiteral("winTitle"), Qt::FindDirectChildrenOnly);
        QVERIFY(product);
        QCOMPARE(product->text(), QStringLiteral("Korvan"));

        QCOMPARE(password()->echoMode(), QLineEdit::Password);
        QCOMPARE(autoLoginBox()->text(), QStringLiteral("自动登录"));
        // The sign-in and registration buttons share the object name btnLogin.
        for (const QString &text : {QStringLiteral("登  录"), QStringLiteral("注  册")}) {
            QVERIFY2(button(m_dialog.get(), text), qPrintable(text));
            QCOMPARE(button(m_dialog.get(), text)->objectName(), QStringLiteral("btnLogin"));
        }
        QVERIFY(button(m_dialog.get(), QStringLiteral("忘记密码?")));
        QCOMPARE(m_dialog->findChild<QGroupBox *>()->title(), QStringLiteral("其他登录方式"));
        // Only labels carrying these two texts are checked; other labels may be hidden.
        for (QLabel *label : m_dialog->findChildren<QLabel *>()) {
            if (label->text() == QStringLiteral("密  码") || label->text() == QStringLiteral("用户名"))
                QVERIFY(label->isVisible());
        }

        // The glyph buttons under their ThirdLoginType ids.
        const struct { int id; char16_t glyph; QString sheet; } third[] = {
            {WeChatLogin, Glyph::WeChat, QString()},
            {QQLogin, Glyph::QQ, QStringLiteral("font: 20px;")},
            {GithubLogin, Glyph::GitHub, QStringLiteral("font: 23px;")},
        };
        // The group must hold exactly three buttons, so a fourth service would fail here.
        QCOMPARE(thirdGroup()->buttons().size(), 3);
        for (const auto &t : third) {
            // Each button is looked up by its ThirdLoginType id, so a button registered under the
            // wrong id fails this check.
            QAbstractButton *b = thirdGroup()->button(t.id);
            QVERIFY(b);
            QCOMPARE(b->objectName(), QStringLiteral("btnLoginIcon"));
            QCOMPARE(b->text(), QString(QChar(t.glyph)));
            // The style sheets differ: an empty one for WeChat, 20px for QQ and 23px for GitHub.
            QCOMPARE(b->styleSheet(), t.sheet);
        }

        // Only the two fields take the keyboard.
        for (QWidget *child : m_dialog->findChildren<QWidget *>()) {
            // Every button in the dialog, the title bar's buttons included, must refuse keyboard
            // focus.
            if (qobject_cast<QAbstractButton *>(child))
                QVERIFY2(child->focusPolicy() == Qt::NoFocus, qPrintable(child->objectName()));
        }
        QVERIFY(userName()->focusPolicy() != Qt::NoFocus);
        QVERIFY(password()->focusPolicy() != Qt::NoFocus);
    }

    void autoLoginWrittenAtOnce_data()
    {
        QTest::addColumn<bool>("before");
        QTest::newRow("ticking writes true") << false;
        QTest::newRow("unticking writes false") << true;
    }
    void autoLoginWrittenAtOnce()
    {
        QFETCH(bool, before);
        m_install->setSetting(kKeyAutoLogin, before);
        newDialog();
        QCOMPARE(autoLoginBox()->isChecked(), before);
        // The click lands 5 px from the left edge at half the box's height.
        QTest::mouseClick(autoLoginBox(), Qt::LeftButton, {}, QPoint(5, autoLoginBox()->height() / 2));
        QCOMPARE(autoLoginBox()->isChecked(), !before);
        // The setting is read back from disk right after the click, so it must be written at once
        // rather than when the dialog closes.
        QCOMPARE(m_install->settingOnDisk(kKeyAutoLogin).toBool(), !before);
        // Toggling AutoLogin must not start a request.
        QVERIFY(!m_dialog->requestInFlight());
    }

    void prefill_data()
    {
        QTest::addColumn<QVariant>("autoLogin");
        QTest::addColumn<bool>("remembered");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pass");
        // The stored hash is expected back verbatim in the password field.
        const QString hash = QStringLiteral("e10adc3949ba59abbe56e057f20f883e");
        QTest::newRow("AutoLogin with a remembered user: name and stored hash")
            << QVariant(true) << true << QStringLiteral("张三") << hash;
        QTest::newRow("AutoLogin without a user: empty") << QVariant(true) << false << QString() << QString();
        QTest::newRow("no AutoLogin: empty though a user is remembered")
            << QVariant(false) << true << QString() << QString();
        // A value that is not a boolean counts as AutoLogin off, so the fields stay empty even
        // though a user is remembered.
        QTest::newRow("AutoLogin junk is off: empty") << QVariant(QStringLiteral("maybe")) << true << QString()
                                                      << QString();
    }
    void prefill()
    {
        QFETCH(QVariant, autoLogin);
        QFETCH(bool, remembered);
        QFETCH(QString, name);
        QFETCH(QString, pass);
        m_install->setSetting(kKeyAutoLogin, autoLogin);
        if (remembered)
            QtSqliteManager::instance()->saveUser(QStringLiteral("张三"), QStringLiteral("e10adc3949ba59abbe56e057f20f883e"), 0);
        // The dialog is created after the setting and the user row exist, since it reads both when
        // it is built.
        newDialog();
        QCOMPARE(userName()->text(), name);
        QCOMPARE(password()->text(), pass);
    }

    // Nothing is sent for an empty name or a short password; the tip sits at
    // the bottom-left corner of the field at fault.
    void refusedBeforeSending_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<int>("fieldIndex");
        QTest::newRow("empty name") << QString() << QStringLiteral("secret1") << kEmptyNameTip << 0;
        // A single space counts as a non-empty name, so the password check is reached and its tip
        // is the one shown.
        QTest::newRow("blank name is not empty, short password")
            << QStringLiteral(" ") << QStringLiteral("12345") << kBadPasswordTip << 1;
        QTest::newRow("five characters") << QStringLiteral("amy") << QStringLiteral("12345") << kBadPasswordTip << 1;
        QTest::newRow("empty password") << QStringLiteral("amy") << QString() << kBadPasswordTip << 1;
    }
    void refusedBeforeSending()
    {
        QFETCH(QString, name);
        QFETCH(QString, pass);
        QFETCH(QString, tip);
        QFETCH(int, fieldIndex);
        fill(name, pass);
        // Pressing Return in the password field starts the sign-in attempt.
        QTest::keyClick(password(), Qt::Key_Return);
        QVERIFY(!m_dialog->requestInFlight());
        QtMessageTip *shown = QtMessageTip::instance();
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->text(), tip);
        // The tip is placed at the bottom-left corner of the field at fault: index 0 for the user
        // name, index 1 for the password.
        QCOMPARE(shown->pos(), bottomLeftOf(field(m_dialog.get(), fieldIndex)));
        QVERIFY(!g_isLoggedIn);
    }

    // Six characters go out; the closed port fails the request at once and
    // the dialog is usable again.
    void sixCharactersAreSent()
    {
        fill(QStringLiteral("amy"), QStringLiteral("123456"));
        QTest::mouseClick(button(m_dialog.get(), QStringLiteral("登  录")), Qt::LeftButton);
        // A six-character password passes the length check, so a request is in flight right after
        // the click.
        QVERIFY(m_dialog->requestInFlight());
        // The test waits up to 30 seconds for the request to end. After it fails, nobody is signed
        // in and no user row is saved.
        QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->requestInFlight(), 30000);
        QVERIFY(!g_isLoggedIn);
        QVERIFY(m_dialog->isVisible());
        QVERIFY(m_install->userRows().isEmpty());
    }

    void superAdmin_data()
    {
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("skips");
        // An empty setting and a missing one both mean there is no administrator, so no name skips
        // the password check.
        QTest::newRow("empty setting: no name skips the check") << QVariant(QString()) << QStringLiteral("anyone") << false;
        QTest::newRow("no setting: no name skips the check") << QVariant() << QStringLiteral("admin") << false;
        QTest::newRow("the exact name signs in") << QVariant(QStringLiteral("Root")) << QStringLiteral("Root") << true;
        // The name must match exactly: a different letter case or a trailing space does not count.
        QTest::newRow("another case does not") << QVariant(QStringLiteral("Root")) << QStringLiteral("root") << false;
        QTest::newRow("a longer name does not") << QVariant(QStringLiteral("Root")) << QStringLiteral("Root ") << false;
    }
    void superAdmin()
    {
        QFETCH(QVariant, setting);
        QFETCH(QString, name);
        QFETCH(bool, skips);
        // In the row with no setting, the removal done in init is left in place.
        if (setting.isValid())
            m_install->setSetting(kKeySuperAdminName, setting);
        QSignalSpy results(m_dialog.get(), &QtLoginDialog::signalLoginResult);
        // Too short a password: only the administrator gets past it.
        fill(name, QStringLiteral("1"));
        // Pressing Return in the user-name field starts the attempt, just as Return in the
        // password field does.
        QTest::keyClick(userName(), Qt::Key_Return);
        // The administrator path signs in without sending a request.
        QVERIFY(!m_dialog->requestInFlight());
        QCOMPARE(g_isLoggedIn, skips);
        if (skips) {
            // The administrator is welcomed through one signalLoginResult, whose first argument is
            // kSuperAdminText.
            QCOMPARE(results.count(), 1);
            QCOMPARE(results.first().first().toString(), kSuperAdminText);
        } else {
            QCOMPARE(results.count(), 0);
            QVERIFY(QtMessageTip::instance()->isVisible());
        }
        // No row uses or creates a remembered user, whether the check is skipped or not.
        QVERIFY(m_install->userRows().isEmpty());
    }

    void registration_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("OK opens the forum's registration page") << true;
        QTest::newRow("Cancel opens nothing") << false;
    }
    void registration()
    {
        QFETCH(bool, confirm);
        UrlCatcher catcher;
        QString asked;
        QString title;
        // The hook receives the confirmation box, records its text and title, then accepts or
        // rejects it according to the row.
        QtMessageBox::setTestHook([&](QtMessageBox *box) {
            asked = box->text();
            title = box->title();
            confirm ? box->accept() : box->reject();
        });
        QTest::mouseClick(button(m_dialog.get(), QStringLiteral("注  册")), Qt::LeftButton);
        QCOMPARE(asked, QStringLiteral("自主注册将跳到Astrel论坛注册，两者账号互通，注册时请使用PC注册，暂时不支持手机。是否继续?"));
        QCOMPARE(title, QStringLiteral("请确认"));
        const QList<QUrl> expected{QUrl(QStringLiteral("http://") + deployment().forumHost
                                        + QStringLiteral("/member.php?mod=astrelbbsregister"))};
        // Cancel opens nothing, and in both rows the dialog stays open.
        QCOMPARE(catcher.urls, confirm ? expected : QList<QUrl>());
        QVERIFY(m_dialog->isVisible());
    }

    // With the desktop's browser chosen the address goes there; the dialog hides.
    void forgottenPassword()
    {
        // Chooses the desktop's browser, so the address is expected through the URL catcher.
        g_systemWebView = true;
        UrlCatcher catcher;
        QTest::mouseClick(button(m_dialog.get(), QStringLiteral("忘记密码?")), Qt::LeftButton);
        QVERIFY(!m_dialog->isVisible());
        // The expected address is the same registration address as in registration().
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl(QStringLiteral("http://") + deployment().forumHost
                                                + QStringLiteral("/member.php?mod=astrelbbsregister"))});
    }

    // The dialog is rejected before the badge hears which service was chosen.
    void thirdParty_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("WeChat") << int(WeChatLogin);
        QTest::newRow("QQ") << int(QQLogin);
        QTest::newRow("GitHub") << int(GithubLogin);
    }
    void thirdParty()
    {
        QFETCH(int, type);
        QList<int> heard;
        bool rejectedFirst = false;
        connect(m_dialog.get(), &QtLoginDialog::signalThridLogin, this, [&](int t) {
            heard << t;
            // Records at the moment of the signal whether the dialog is already hidden with a
            // Rejected result.
            rejectedFirst = !m_dialog->isVisible() && m_dialog->result() == QDialog::Rejected;
        });
        QTest::mouseClick(thirdGroup()->button(type), Qt::LeftButton);
        // Exactly one signal is expected, carrying the id of the button that was clicked.
        QCOMPARE(heard, QList<int>{type});
        QVERIFY(rejectedFirst);
    }

    void closing_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("title bar close button") << false;
        QTest::newRow("Escape") << true;
    }
    void closing()
    {
        QFETCH(bool, byEscape);
        QSignalSpy rejected(m_dialog.get(), &QDialog::rejected);
        if (byEscape)
            QTest::keyClick(userName(), Qt::Key_Escape);
        else
            QTest::mouseClick(m_dialog->findChild<QToolButton *>(QStringLiteral("btnClose")), Qt::LeftButton);
        // Both ways of closing reject the dialog exactly once and hide it.
        QCOMPARE(rejected.count(), 1);
        QVERIFY(!m_dialog->isVisible());
    }
};

QTEST_MAIN(TestQtLoginDialog)
#include "tst_qtlogindialog.moc"
