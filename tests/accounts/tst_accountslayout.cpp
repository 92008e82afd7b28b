// The badge's width rule and the painted geometry of the badge and the
// WeChat window.
#include "badgelayout.h"
#include "weixinlayout.h"

#include <QtTest>

class TestAccountsLayout : public QObject
{
    Q_OBJECT
private slots:
    void badgeMinimumWidth_data();
    void badgeMinimumWidth();
    void badgeRects_data();
    void badgeRects();
    void weixinRects();
    void qrImageOrigin_data();
    void qrImageOrigin();
};

// Rows pin the step: advances up to 59 get the floor of 60, and from 60 on the width is the
// advance plus 40 (60 gives 100, 173 gives 213).
void TestAccountsLayout::badgeMinimumWidth_data()
{
    QTest::addColumn<int>("advance");
    QTest::addColumn<int>("width");
    QTest::newRow("no text") << 0 << 60;
    QTest::newRow("59 pixels gives 60") << 59 << 60;
    QTest::newRow("60 pixels gives 100") << 60 << 100;
    QTest::newRow("wide text gets 40 pixels more") << 173 << 213;
}

void TestAccountsLayout::badgeMinimumWidth()
{
    QFETCH(int, advance);
    QFETCH(int, width);
    QCOMPARE(BadgeLayout::minimumWidth(advance), width);
}

// The glyph is a square as tall as the badge; the text starts 4 pixels after it and stops 6 short
// of the right edge, so 100x26 gives x 30 and width 64.
void TestAccountsLayout::badgeRects_data()
{
    QTest::addColumn<QSize>("badge");
    QTest::addColumn<QRect>("glyph");
    QTest::addColumn<QRect>("text");
    QTest::newRow("preferred size") << QSize(100, 26) << QRect(0, 0, 26, 26) << QRect(30, 0, 64, 26);
    QTest::newRow("wide and tall") << QSize(240, 30) << QRect(0, 0, 30, 30) << QRect(34, 0, 200, 30);
}

void TestAccountsLayout::badgeRects()
{
    QFETCH(QSize, badge);
    QFETCH(QRect, glyph);
    QFETCH(QRect, text);
    QCOMPARE(BadgeLayout::glyphRect(badge), glyph);
    // QRect::right() is left+width-1, so the check below reads 30 - 25 = 5.
    QCOMPARE(BadgeLayout::textRect(badge), text);
    // The text starts 5 pixels right of the glyph square's right edge.
    QCOMPARE(text.left() - glyph.right(), 5);
}

void TestAccountsLayout::weixinRects()
{
    // The fill is inset 1 pixel on each side; the content rects are 240 wide with 20-pixel
    // margins, and the QR square ends at row 308, above the status band at 323.
    const WeixinLayout::Rects r = WeixinLayout::rects(QSize(280, 380));
    QCOMPARE(r.fill, QRect(1, 1, 278, 378));
    QCOMPARE(r.title, QRect(20, 30, 240, 30));
    QCOMPARE(r.qr, QRect(20, 69, 240, 240));
    QCOMPARE(r.status, QRect(20, 323, 240, 40));
    QCOMPARE(r.hint, QRect(20, 323, 240, 20));
    QCOMPARE(r.state, QRect(20, 342, 240, 20));
    // Everything painted stays inside the window's fill.
    QVERIFY(r.fill.contains(r.status));
}

// The origin is the square's corner plus half the spare room, in integer division: 201x199 gives
// 20+39/2=39 and 69+41/2=89; 251 gives (240-251)/2=-5, so 15 and 64.
void TestAccountsLayout::qrImageOrigin_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QPoint>("origin");
    QTest::newRow("200x200: a 20-pixel white margin") << QSize(200, 200) << QPoint(40, 89);
    QTest::newRow("odd room: the half is truncated") << QSize(201, 199) << QPoint(39, 89);
    QTest::newRow("larger than the square: truncated toward zero") << QSize(251, 251) << QPoint(15, 64);
}

void TestAccountsLayout::qrImageOrigin()
{
    QFETCH(QSize, image);
    QFETCH(QPoint, origin);
    QCOMPARE(WeixinLayout::qrImageOrigin(QRect(20, 69, 240, 240), image), origin);
}

QTEST_APPLESS_MAIN(TestAccountsLayout)
#include "tst_accountslayout.moc"
