/*
 * Builds the strip from three parts laid out left to right: a button group whose clicks go out as
 * signalBtnClicked with each button's id, the breadcrumb edit that takes all spare width, and a
 * fixed-width search box. Enter in the search field and a click on its button both end in
 * SltBtnSearchClicked, which reports only non-empty text. setAddress and appendAddress only feed
 * the breadcrumb; the bar keeps no state beyond pointers to its parts.
 */
#include "qtaddressbar.h"

#include "addresslineedit.h"
#include "addresspath.h"
#include "iconglyphs.h"
#include "iconhelper.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace {
constexpr char kSyncToolTip[] = "同步更新GIT资源信息到本地！";
constexpr char kSearchPlaceholder[] = "搜索需要的资料";
constexpr char kSearchToolTip[] = "点击搜索需要的资料";
constexpr int kGlyphPointSize = 9;
constexpr int kSearchWidth = 220;
constexpr int kSearchButtonSide = 20;
} // namespace

QtAddressBar::QtAddressBar(QWidget *parent)
    : QtWidgetBase(parent)
{
    setObjectName(QStringLiteral("addressBar"));
    initWidget();
}

QtAddressBar::~QtAddressBar() = default;

void QtAddressBar::initWidget()
{
    auto *buttonStrip = new QWidget(this);
    buttonStrip->setObjectName(QStringLiteral("widgetBtns"));
    auto *stripLayout = new QHBoxLayout(buttonStrip);
    stripLayout->setContentsMargins(0, 0, 10, 0);
    stripLayout->setSpacing(0);

    // Each button is added with its explicit id, so signalBtnClicked carries 0, 1 or 2 even though
    // the first two buttons are hidden.
    m_buttonGroup = new QButtonGroup(this);
    const struct {
        ButtonId id;
        char16_t glyph;
        const char *toolTip;
    } buttons[] = {
        {BtnPrev, Glyph::Prev, nullptr},
        {BtnNext, Glyph::Next, nullptr},
        {BtnSync, Glyph::List, kSyncToolTip},
    };
    for (const auto &spec : buttons) {
        auto *button = new QToolButton(buttonStrip);
        IconHelper::instance()->setButtonGlyph(button, QChar(spec.glyph), kGlyphPointSize);
        if (spec.toolTip)
            button->setToolTip(QString::fromUtf8(spec.toolTip));
        // Hidden buttons stay in the group and the layout, so showing them later needs only
        // setVisible; while hidden they take no room in the strip.
        button->setVisible(spec.id == BtnSync);
        m_buttonGroup->addButton(button, spec.id);
        stripLayout->addWidget(button);
    }
    // idClicked passes the id given to addButton, which fits signalBtnClicked's int parameter, so
    // the signal is forwarded directly without a slot in between.
    connect(m_buttonGroup, &QButtonGroup::idClicked, this, &QtAddressBar::signalBtnClicked);

    m_addressEdit = new AddressLineEdit(this);

    auto *splitLine = new QFrame(this);
    splitLine->setObjectName(QStringLiteral("splitLine"));
    splitLine->setFixedWidth(1);

    m_searchWidget = new QWidget(this);
    m_searchWidget->setFixedWidth(kSearchWidth);
    auto *searchLayout = new QHBoxLayout(m_searchWidget);
    searchLayout->setContentsMargins(5, 0, 5, 0);
    searchLayout->setSpacing(5);

    m_searchEdit = new QLineEdit(m_searchWidget);
    // The clear button shows only while there is text, so it is set up with
    // the first text: its picture is Qt's own, which Qt reads by offering it
    // to every image plugin first, loading all of them (some 10 ms at start).
    connect(m_searchEdit, &QLineEdit::textChanged, m_searchEdit, [edit = m_searchEdit] {
        if (!edit->isClearButtonEnabled())
            edit->setClearButtonEnabled(true);
    });
    m_searchEdit->setObjectName(QStringLiteral("lineEditSearch"));
    m_searchEdit->setPlaceholderText(QString::fromUtf8(kSearchPlaceholder));

    auto *searchButton = new QToolButton(m_searchWidget);
    searchButton->setObjectName(QStringLiteral("btnSearch"));
    searchButton->setToolTip(QString::fromUtf8(kSearchToolTip));
    searchButton->setFixedSize(kSearchButtonSide, kSearchButtonSide);
    IconHelper::instance()->setButtonGlyph(searchButton, QChar(Glyph::Search), kGlyphPointSize);
    searchLayout->addWidget(m_searchEdit);
    searchLayout->addWidget(searchButton);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 2, 5, 2);
    layout->setSpacing(5);
    layout->addWidget(buttonStrip, 0);
    // Stretch 1 gives the breadcrumb all width left over; the button strip, the one-pixel line and
    // the 220-pixel search box keep their own sizes.
    layout->addWidget(m_addressEdit, 1);
    layout->addWidget(splitLine);
    layout->addWidget(m_searchWidget);

    connect(m_searchEdit, &QLineEdit::returnPressed, this, &QtAddressBar::SltBtnSearchClicked);
    connect(searchButton, &QToolButton::clicked, this, &QtAddressBar::SltBtnSearchClicked);
}

void QtAddressBar::setAddress(const QString &path)
{
    m_addressEdit->setStoredPath(path);
    m_addressEdit->setAddressList(AddressPath::segments(path));
}

void QtAddressBar::appendAddress(const QString &name)
{
    // Each call replaces the breadcrumb rather than adding to it: after setAddress("A>B"),
    // appendAddress("C") shows "A>B" and "C", and a following appendAddress("D") shows "A>B" and
    // "D".
    m_addressEdit->setAddressList({m_addressEdit->storedPath(), name});
}

QSize QtAddressBar::sizeHint() const
{
    // A fixed hint, not derived from the sizes of the children.
    return QSize(200, 26);
}

void QtAddressBar::SltBtnSearchClicked()
{
    const QString text = m_searchEdit->text();
    // Text of spaces only is not empty and is reported as typed.
    if (!text.isEmpty())
        emit signalSearchClicked(text);
}
