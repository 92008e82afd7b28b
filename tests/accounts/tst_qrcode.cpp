// The QR image of the WeChat sign-in: module geometry, the image pixel by
// pixel against the library's own module matrix, failures, and a decoded
// round trip when zbarimg is at hand.
#include "qrcodeimage.h"
#include "qrmodulegeometry.h"

#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <qrencode.h>

#include <cmath>
#include <memory>

namespace {

// The library's matrix for text, as makeQRcode asks for it.
struct Matrix
{
    int width = 0;
    QByteArray dark; // one byte per module, row by row: 1 dark
};

Matrix matrixOf(const QString &text)
{
    Matrix m;
    QRcode *code = QRcode_encodeString(text.toUtf8().constData(), 1, QR_ECLEVEL_H, QR_MODE_8, 1);
    if (!code)
        return m;
    m.width = code->width;
    for (int i = 0; i < code->width * code->width; ++i)
        m.dark.append(char(code->data[i] & 1));
    QRcode_free(code);
    return m;
}

bool isBlack(QRgb pixel)
{
    return (pixel & 0xffffff) == 0x000000;
}
bool isWhite(QRgb pixel)
{
    return (pixel & 0xffffff) == 0xffffff;
}

// Pixels neither black nor white betray antialiasing.
int mixedPixels(const QImage &image)
{
    int mixed = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            mixed += !isBlack(image.pixel(x, y)) && !isWhite(image.pixel(x, y));
    return mixed;
}

// A text whose code is 41 modules wide at level H (version 6).
const QString kText41 = QStringLiteral("https://127.0.0.1:8443/wechat/?action=login&rd=123456");

} // namespace

class TestQrCode : public QObject
{
    Q_OBJECT
private slots:
    void moduleRect_data();
    void moduleRect();
    void imageMatchesModules_data();
    void imageMatchesModules();
    void failures_data();
    void failures();
    void notSquareStaysSquare();
    void decodes();
};

void TestQrCode::moduleRect_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("modules");
    QTest::addColumn<int>("width");
    QTest::addColumn<QRectF>("rect");
    const qreal s = 200.0 / 41;
    QTest::newRow("first module at the corner") << 0 << 0 << 41 << 200 << QRectF(0, 0, s, s);
    QTest::newRow("last module ends at the edge") << 40 << 40 << 41 << 200 << QRectF(40 * s, 40 * s, s, s);
    QTest::newRow("row moves down, column right") << 3 << 7 << 41 << 200 << QRectF(7 * s, 3 * s, s, s);
    QTest::newRow("whole pixels") << 1 << 2 << 21 << 210 << QRectF(20, 10, 10, 10);
}

void TestQrCode::moduleRect()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, modules);
    QFETCH(int, width);
    QFETCH(QRectF, rect);
    const QRectF got = QrModuleGeometry::moduleRect(row, column, modules, width);
    QCOMPARE(got, rect);
    if (row == modules - 1 && column == modules - 1)
        QVERIFY(qFuzzyCompare(got.right(), qreal(width)));
}

void TestQrCode::imageMatchesModules_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("modules");
    QTest::newRow("41 modules at 200x200") << kText41 << 41;
    QTest::newRow("the WeChat address at 200x200")
        << QStringLiteral("https://bbs.astrel.example/source/plugin/onexin_oauthlogin/open/wechat/?action=login&rd=123456")
        << 53;
}

void TestQrCode::imageMatchesModules()
{
    QFETCH(QString, text);
    QFETCH(int, modules);
    const Matrix matrix = matrixOf(text);
    QCOMPARE(matrix.width, modules);

    const QImage image = makeQRcode(text, QSize(200, 200));
    QCOMPARE(image.size(), QSize(200, 200));
    QCOMPARE(image.format(), QImage::Format_RGB32);
    QCOMPARE(mixedPixels(image), 0);

    // A pixel belongs to the module its centre lies in: no quiet zone, no
    // offset, and the last module reaches the last pixel.
    const qreal s = 200.0 / modules;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            const int row = int(std::floor((y + 0.5) / s));
            const int column = int(std::floor((x + 0.5) / s));
            const bool dark = matrix.dark.at(row * modules + column);
            if (isBlack(image.pixel(x, y)) != dark)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 (module %3,%4)").arg(x).arg(y).arg(row).arg(column)));
        }
    }
    // The three finder patterns touch the image's corners.
    QVERIFY(isBlack(image.pixel(0, 0)));
    QVERIFY(isBlack(image.pixel(199, 0)));
    QVERIFY(isBlack(image.pixel(0, 199)));
}

void TestQrCode::failures_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty text") << QString();
    QTest::newRow("too long for any version") << QString(1300, QLatin1Char('x'));
}

void TestQrCode::failures()
{
    QFETCH(QString, text);
    const QImage image = makeQRcode(text, QSize(200, 200));
    QCOMPARE(image.size(), QSize(200, 200));
    // The square shows white, not the black the image starts as.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QVERIFY(isWhite(image.pixel(x, y)));
}

void TestQrCode::notSquareStaysSquare()
{
    const QImage image = makeQRcode(kText41, QSize(300, 200));
    QCOMPARE(image.size(), QSize(300, 200));
    // The code keeps square modules in the top-left 200x200; the rest is white.
    QCOMPARE(image.copy(0, 0, 200, 200), makeQRcode(kText41, QSize(200, 200)));
    for (int y = 0; y < 200; ++y)
        for (int x = 200; x < 300; ++x)
            QVERIFY(isWhite(image.pixel(x, y)));
}

void TestQrCode::decodes()
{
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbarimg.isEmpty())
        QSKIP("zbarimg (zbar-tools) is not installed");
    const QString text =
        QStringLiteral("https://bbs.astrel.example/source/plugin/onexin_oauthlogin/open/wechat/?action=login&rd=042917");
    // The window gives the code a white margin; a decoder needs one too.
    QImage framed(240, 240, QImage::Format_RGB32);
    framed.fill(Qt::white);
    {
        QPainter painter(&framed);
        painter.drawImage(20, 20, makeQRcode(text, QSize(200, 200)));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qr.png"));
    QVERIFY(framed.save(path));
    QProcess process;
    process.start(zbarimg, {QStringLiteral("--raw"), QStringLiteral("-q"), path});
    QVERIFY(process.waitForFinished(-1));
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()).trimmed(), text);
}

QTEST_GUILESS_MAIN(TestQrCode)
#include "tst_qrcode.moc"
