#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QtTitleBar;

// The program's modal message box: a frameless, always-on-top dialog with the
// kit's title bar (close only), a large glyph, a text and the buttons OK and
// Cancel (both always shown). Use the static entry points; each builds a box,
// runs it modally and deletes it when it closes. Only OK answers 1; Cancel, the
// title bar's close button, Escape, Return and Space answer 0; the keypad's
// Enter does nothing.
//
// Texts: confirmDelete shows its text as rich text, so callers must escape
// every name or path they put into it (QString::toHtmlEscaped). The other
// entry points detect rich text automatically and are meant for the program's
// own fixed texts. information and warning with a detail show the text and,
// after a blank line, the detail (a reason from elsewhere: a path, another
// program's words), all as plain text, in a box at least
// kDetailMinWidth wide.
//
// Test seam: tests answer boxes without a user through setTestHook(). While a
// hook is installed, every entry point still builds and shows its box, then,
// from inside the box's modal loop and before any other input, calls the hook
// once with the box. The hook reads messageType(), title() and text() and
// answers like a user would: box->accept() (OK, result 1), box->reject()
// (Cancel, result 0), a click on okButton() or cancelButton(), or a key sent
// with QTest::keyClick(box, ...). The box is deleted after the entry point
// returns, so the hook must not keep the pointer or delete the box. A hook that
// leaves the box open leaves it waiting (for a timer of the test, say). Remove
// the hook with setTestHook(nullptr) when the test is done.
//
//     QStringList asked;
//     QtMessageBox::setTestHook([&](QtMessageBox *box) {
//         asked << box->text();
//         box->accept();
//     });
//     ... code that calls QtMessageBox::confirm ...
//     QtMessageBox::setTestHook(nullptr);
class QtMessageBox : public QDialog
{
    Q_OBJECT
public:
    enum MessageType {
        Information = 0,
        Warning = 1,
        Question = 2,
        Confirm = 4,
        ConfirmDelete = 5,
    };

    static void information(const QString &text, const QString &title);
    static void warning(const QString &text, const QString &title);
    static void information(const QString &text, const QString &title, const QString &detail);
    static void warning(const QString &text, const QString &title, const QString &detail);
    // 1 when OK was pressed, else 0.
    static int question(const QString &text, const QString &title);
    static int confirm(const QString &text, const QString &title);
    // text is rich text; escape what comes from elsewhere.
    static int confirmDelete(const QString &text, const QString &title);

    using TestHook = std::function<void(QtMessageBox *box)>;
    static void setTestHook(TestHook hook);

    int messageType() const { return m_type; }
    QString title() const;
    QString text() const;
    QLabel *textLabel() const { return m_textLabel; }
    QLabel *iconLabel() const { return m_iconLabel; }
    QPushButton *okButton() const { return m_btnOk; }
    QPushButton *cancelButton() const { return m_btnCancel; }
    QtTitleBar *titleBar() const { return m_titleBar; }

    QSize sizeHint() const override;

    static constexpr int kConfirmDeleteMinWidth = 400;
    static constexpr int kDetailMinWidth = 400;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void SltBtnOkClicked();
    void SltBtnCancelClicked();

private:
    explicit QtMessageBox(int type, QWidget *parent = nullptr);
    ~QtMessageBox() override;

    static int run(int type, const QString &text, const QString &title, const QString &detail = QString());
    void initWidget();
    void setMessage(const QString &text, const QString &title);

    int m_type;
    QtTitleBar *m_titleBar = nullptr;
    QLabel *m_iconLabel = nullptr;
    QLabel *m_textLabel = nullptr;
    QPushButton *m_btnOk = nullptr;
    QPushButton *m_btnCancel = nullptr;
    QString m_title;
};
