#include "qtmessagebox.h"

#include "iconglyphs.h"
#include "iconhelper.h"
#include "palette.h"
#include "qttitlebar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kDefaultTitle = QStringLiteral("提示");
const QString kTextOk = QStringLiteral("确定");
const QString kTextContinue = QStringLiteral("继续");
const QString kTextCancel = QStringLiteral("取消");

constexpr const char *kGreen = Palette::kSuccessGreen;
constexpr char kOrange[] = "#f86934";
constexpr int kBottomBarHeight = 35;

// What each box type shows. The colours are fixed, not the user's accent.
struct TypeLook
{
    int type;
    char16_t glyph;
    const char *colour;
    int pixelSize;
    int pictureSide;
    bool asksToContinue; // OK reads "继续" instead of "确定"
};

constexpr TypeLook kLooks[] = {
    {QtMessageBox::Information, Glyph::Info, kGreen, 44, 50, false},
    {QtMessageBox::Warning, Glyph::Warn, kOrange, 44, 50, false},
    {QtMessageBox::Question, Glyph::Question, kOrange, 44, 50, false},
    {QtMessageBox::Confirm, Glyph::Info1, kGreen, 50, 60, true},
    {QtMessageBox::ConfirmDelete, Glyph::Info, kOrange, 50, 60, true},
};

const TypeLook &lookOf(int type)
{
    for (const TypeLook &look : kLooks)
        if (look.type == type)
            return look;
    return kLooks[0];
}

QtMessageBox::TestHook &testHook()
{
    static QtMessageBox::TestHook hook;
    return hook;
}
} // namespace

QtMessageBox::QtMessageBox(int type, QWidget *parent)
    : QDialog(parent)
    , m_type(type)
{
}

QtMessageBox::~QtMessageBox() = default;

void QtMessageBox::setTestHook(TestHook hook)
{
    testHook() = std::move(hook);
}

void QtMessageBox::information(const QString &text, const QString &title)
{
    run(Information, text, title);
}

void QtMessageBox::warning(const QString &text, const QString &title)
{
    run(Warning, text, title);
}

void QtMessageBox::information(const QString &text, const QString &title, const QString &detail)
{
    run(Information, text, title, detail);
}

void QtMessageBox::warning(const QString &text, const QString &title, const QString &detail)
{
    run(Warning, text, title, detail);
}

int QtMessageBox::question(const QString &text, const QString &title)
{
    return run(Question, text, title);
}

int QtMessageBox::confirm(const QString &text, const QString &title)
{
    return run(Confirm, text, title);
}

int QtMessageBox::confirmDelete(const QString &text, const QString &title)
{
    return run(ConfirmDelete, text, title);
}

int QtMessageBox::run(int type, const QString &text, const QString &title, const QString &detail)
{
    auto *box = new QtMessageBox(type);
    box->setWindowFlags(box->windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->initWidget();
    if (type == ConfirmDelete) {
        box->setMinimumWidth(kConfirmDeleteMinWidth);
        box->m_textLabel->setTextFormat(Qt::RichText);
    }
    if (!detail.isEmpty()) {
        box->setMinimumWidth(kDetailMinWidth);
        box->m_textLabel->setTextFormat(Qt::PlainText);
    }
    box->setMessage(detail.isEmpty() ? text : text + QStringLiteral("\n\n") + detail, title);
    if (testHook()) {
        // Queued, so it runs inside the modal loop that exec() is about to start.
        QPointer<QtMessageBox> guard(box);
        QTimer::singleShot(0, box, [guard] {
            // A copy, so a hook may remove or replace itself while it runs.
            const TestHook hook = testHook();
            if (guard && hook)
                hook(guard);
        });
    }
    // exec() deletes the box (delete on close) before it returns.
    return box->exec() == QDialog::Accepted ? 1 : 0;
}

void QtMessageBox::initWidget()
{
    m_titleBar = new QtTitleBar(this, QtTitleBar::DialogTitle);
    m_titleBar->setObjectName(QStringLiteral("msgBoxTitle"));
    connect(m_titleBar, &QtTitleBar::signalCloseWindow, this, &QDialog::close);
    m_titleBar->setTitle(kDefaultTitle);
    m_titleBar->setLogo(QPixmap());

    m_iconLabel = new QLabel(this);
    m_iconLabel->setAlignment(Qt::AlignCenter);
    m_textLabel = new QLabel(this);
    m_textLabel->setWordWrap(true);
    m_textLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto *content = new QHBoxLayout;
    content->setContentsMargins(10, 10, 10, 10);
    content->setSpacing(10);
    content->addWidget(m_iconLabel, 0, Qt::AlignCenter);
    content->addWidget(m_textLabel, 1);

    auto *bottomBar = new QWidget(this);
    bottomBar->setFixedHeight(kBottomBarHeight);
    bottomBar->setStyleSheet(QStringLiteral("QWidget {background-color: %1;}").arg(QLatin1String(Palette::kLightBar)));
    m_btnOk = new QPushButton(lookOf(m_type).asksToContinue ? kTextContinue : kTextOk, bottomBar);
    m_btnCancel = new QPushButton(kTextCancel, bottomBar);
    // Neither button takes focus or becomes the default, so no key presses one
    // by accident (the keypad's Enter does nothing).
    for (QPushButton *button : {m_btnOk, m_btnCancel}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
    }
    auto *buttons = new QHBoxLayout(bottomBar);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(20);
    buttons->addWidget(m_btnOk, 1, Qt::AlignCenter);
    buttons->addWidget(m_btnCancel, 1, Qt::AlignCenter);

    connect(m_btnOk, &QPushButton::clicked, this, &QtMessageBox::SltBtnOkClicked);
    connect(m_btnCancel, &QPushButton::clicked, this, &QtMessageBox::SltBtnCancelClicked);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    layout->addLayout(content, 1);
    layout->addWidget(bottomBar);
}

void QtMessageBox::setMessage(const QString &text, const QString &title)
{
    m_title = title;
    m_titleBar->setTitle(title);
    m_textLabel->setText(text);
    const TypeLook &look = lookOf(m_type);
    m_iconLabel->setPixmap(IconHelper::instance()->glyphPixmap(QLatin1String(look.colour), QChar(look.glyph),
                                                               look.pixelSize, look.pictureSide, look.pictureSide));
}

QString QtMessageBox::title() const
{
    return m_title;
}

QString QtMessageBox::text() const
{
    return m_textLabel->text();
}

QSize QtMessageBox::sizeHint() const
{
    return QSize(285, 157);
}

void QtMessageBox::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Escape:
    case Qt::Key_Return:
        reject();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void QtMessageBox::SltBtnOkClicked()
{
    accept();
}

void QtMessageBox::SltBtnCancelClicked()
{
    reject();
}
