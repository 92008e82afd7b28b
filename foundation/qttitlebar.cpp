/*
 * Builds the bar as a logo, a title and a stretching custom area, followed by the window buttons,
 * and turns button clicks and left-button drags into actions on the given window. That window is
 * held in a QPointer, so each action checks it and does nothing once the window is gone. The
 * maximise button's glyph records whether its next click maximises or restores. A press inside a
 * QtMainWindow's resize zone is passed on instead of starting a drag.
 */
#include "qttitlebar.h"

#include "iconglyphs.h"
#include "iconhelper.h"
#include "qtmainwindow.h"
#include "resourcepixmap.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QWindow>

namespace {
// The first maximise tooltip differs from the one set after a restore (kTipMaximize).
const QString kTipPin = QStringLiteral("置顶窗口");
const QString kTipMinimize = QStringLiteral("最小化窗口");
const QString kTipMaximizeFirst = QStringLiteral("最大化");
const QString kTipMaximize = QStringLiteral("最大化窗口");
const QString kTipRestore = QStringLiteral("还原窗口");
const QString kTipClose = QStringLiteral("关闭");

// The Windows build asks SetWindowPos for HWND_TOPMOST. Here the native
// window takes the stay-on-top hint in place (the window manager's "above"
// state); QWidget::setWindowFlags would re-create the native window and hide
// it, losing its place. The widget records the flag for any later re-creation.
void setStaysOnTop(QWidget *window, bool onTop)
{
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    // overrideWindowFlags only records the flags in the widget; it does not re-create the native
    // window.
    window->overrideWindowFlags(flags);
    if (QWindow *handle = window->windowHandle())
        handle->setFlag(Qt::WindowStaysOnTopHint, onTop);
    // A window not yet shown may have no native handle to take the hint; showing it creates one
    // from the recorded flags.
    if (!window->isVisible())
        window->show();
}
} // namespace

QtTitleBar::QtTitleBar(QWidget *window, int type)
    : QtWidgetBase(window)
    , m_window(window)
    , m_type(type)
{
    initWidget();
}

QtTitleBar::~QtTitleBar() = default;

void QtTitleBar::initWidget()
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 0, 0, 0);
    layout->setSpacing(0);

    auto *inner = new QHBoxLayout;
    inner->setSpacing(10);
    inner->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(inner, 0);

    m_logo = new QLabel(this);
    m_logo->setAlignment(Qt::AlignCenter);
    m_logo->setPixmap(resourcePixmap(kLogoPath));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("winTitle"));
    m_customArea = new QWidget(this);
    inner->addWidget(m_logo, 0);
    inner->addWidget(m_title, 0);
    inner->addWidget(m_customArea, 1);

    // Every type other than DialogTitle, including values outside the enum, shows the pin,
    // minimise and maximise buttons; close is always visible.
    const bool full = m_type != DialogTitle;
    m_btnTop = addWindowButton(kTipPin, full, true, QStringLiteral("btnTop"), Glyph::Pin);
    connect(m_btnTop, &QToolButton::clicked, this, &QtTitleBar::SltStayOnTopClicked);
    QToolButton *btnMin = addWindowButton(kTipMinimize, full, false, QStringLiteral("btnMin"), Glyph::Minimize);
    connect(btnMin, &QToolButton::clicked, this, &QtTitleBar::SltBtnMinClicked);
    m_btnMax = addWindowButton(kTipMaximizeFirst, full, false, QString(), Glyph::Maximize);
    connect(m_btnMax, &QToolButton::clicked, this, &QtTitleBar::SltBtnMaxClicked);
    QToolButton *btnClose = addWindowButton(kTipClose, true, false, QStringLiteral("btnClose"), Glyph::Close);
    connect(btnClose, &QToolButton::clicked, this, &QtTitleBar::signalCloseWindow);
}

QToolButton *QtTitleBar::addWindowButton(const QString &toolTip, bool visible, bool checkable,
                                         const QString &objectName, QChar glyph)
{
    auto *button = new QToolButton(this);
    button->setToolTip(toolTip);
    button->setVisible(visible);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCheckable(checkable);
    button->setObjectName(objectName);
    // SltBtnMaxClicked reads the window state back from the button's text, so that text must match
    // the glyph set here.
    IconHelper::instance()->setButtonGlyph(button, glyph, kGlyphPointSize);
    // layout() is the outer layout made in initWidget, so the buttons follow the inner group in
    // the order they are created.
    layout()->addWidget(button);
    return button;
}

void QtTitleBar::setTitle(const QString &text)
{
    m_title->setText(text);
}

void QtTitleBar::setLogo(const QPixmap &picture)
{
    if (picture.isNull())
        m_logo->hide();
    else
        m_logo->setPixmap(picture);
}

void QtTitleBar::setContentLayout(QLayout *layout)
{
    m_customArea->setLayout(layout);
}

void QtTitleBar::SltBtnMinClicked()
{
    if (m_window)
        m_window->showMinimized();
}

void QtTitleBar::SltBtnMaxClicked()
{
    // While the button shows the Maximize glyph, the window counts as normal. For example, a first
    // click maximises the window and switches to the Restore glyph and the restore tooltip; the
    // next click restores the window and switches both back.
    const bool normal = m_btnMax->text() == QString(QChar(Glyph::Maximize));
    if (m_window) {
        if (normal)
            m_window->showMaximized();
        else
            m_window->showNormal();
    }
    IconHelper::instance()->setButtonGlyph(m_btnMax, normal ? Glyph::Restore : Glyph::Maximize, kGlyphPointSize);
    m_btnMax->setToolTip(normal ? kTipRestore : kTipMaximize);
}

void QtTitleBar::SltStayOnTopClicked(bool bChecked)
{
    m_btnTop->setChecked(bChecked);
    if (m_window)
        setStaysOnTop(m_window, bChecked);
}

bool QtTitleBar::isInWindowResizeZone(const QPoint &globalPos) const
{
    // Only a QtMainWindow has resize zones; with any other window, or none, every press can start
    // a drag.
    const auto *frame = qobject_cast<const QtMainWindow *>(m_window.data());
    return frame && frame->isInResizeZone(frame->mapFromGlobal(globalPos));
}

void QtTitleBar::mousePressEvent(QMouseEvent *event)
{
    // The window's top resize zones lie over the bar and show resize cursors
    // there; a press in them goes on to the window and resizes it.
    if (isInWindowResizeZone(event->globalPos())) {
        event->ignore();
        return;
    }
    if (m_window && event->button() == Qt::LeftButton) {
        m_dragging = true;
        // Offset of the press from the window's corner. Moving the window to the cursor minus this
        // offset keeps the grabbed point under the cursor. For example, a window at (100,50)
        // pressed at (130,60) gives (30,10); the cursor at (200,90) then puts the window at
        // (170,80).
        m_dragOffset = event->globalPos() - m_window->pos();
    }
}

void QtTitleBar::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && m_window)
        m_window->move(event->globalPos() - m_dragOffset);
}

void QtTitleBar::mouseReleaseEvent(QMouseEvent *)
{
    // Releasing any button ends the drag.
    m_dragging = false;
}

void QtTitleBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Takes the same path as a click on the maximise button, so the glyph and tooltip stay in
    // step.
    if (event->button() == Qt::LeftButton && m_type != DialogTitle)
        SltBtnMaxClicked();
}
