/*
 * Tests the program's resources: the icon font loaded by IconHelper, the glyph drawing helpers,
 * the bundled images and the application stylesheet with its accent colour. Glyph checks paint
 * into images and measure the alpha bounds with `paintedBounds`, after converting to straight
 * alpha so colours compare directly. Stylesheet checks set the global accent, reapply the sheet
 * through `applyAccent` and read back painted pixels. A temporary message handler catches any
 * parse warnings Qt prints while widgets are polished. `cleanup` puts the default accent back
 * after every test, and the settings-file test restores the install environment when it finishes.
 */
#include "appenvironment.h"
#include "iconglyphs.h"
#include "iconhelper.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRawFont>
#include <QScrollBar>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <cmath>

namespace {

// Warnings collected while the handler is installed; cleared before each use.
QStringList s_styleWarnings;
// The handler that was active before, so messages can still be passed on to it.
QtMessageHandler s_previousHandler = nullptr;

// Qt reports a sheet it cannot read only as a warning ("Could not parse
// application stylesheet") and then drops the whole sheet, so the warnings
// are the test's only window on it.
void collectStyleWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Debug and info messages are ignored; any other message that mentions a stylesheet or parsing
    // is kept.
    if (type != QtDebugMsg && type != QtInfoMsg) {
        const QString lower = message.toLower();
        if (lower.contains(QLatin1String("stylesheet")) || lower.contains(QLatin1String("style sheet"))
            || lower.contains(QLatin1String("parse")))
            s_styleWarnings << message;
    }
    // Passing each message on keeps the usual log output while the collector is installed.
    if (s_previousHandler)
        s_previousHandler(type, context, message);
}

// The smallest rectangle holding every pixel that is not fully transparent.
QRect paintedBounds(const QImage &image)
{
    // Starts as a null rectangle; each `|=` grows it to include the pixel, so an image with
    // nothing painted gives a null result.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

QImage straightAlpha(const QPixmap &pixmap)
{
    // Converts from premultiplied to straight alpha, so partly transparent pixels still hold the
    // plain colour values.
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestResources : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_installDir;

    // The sheet with the given accent, as the program applies it.
    static void applyAccent(const QString &colour)
    {
        // Sets the global accent before reapplying, so the sheet is built with the new colour.
        g_highlightColor = colour;
        applyStyleSheet();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_installDir.isValid());
        initAppEnvironment(m_installDir.path());
    }

    void cleanup()
    {
        // Restores the default accent, so one test's colour does not leak into the next.
        applyAccent(QLatin1String(kDefaultHighlightColor));
    }

    void iconHelperLoadsTheFontOnce()
    {
        IconHelper *helper = IconHelper::instance();
        QVERIFY(helper);
        QCOMPARE(IconHelper::instance(), helper);
        // Parented to the application, so the single helper lives until the application ends.
        QCOMPARE(helper->parent(), QCoreApplication::instance());
        QCOMPARE(helper->family(), QStringLiteral("iconfont"));
    }

    void everyCodePointIsInTheFont()
    {
        IconHelper::instance();
        // Creating the helper is what registers the family that is checked here.
        QVERIFY(QFontDatabase().families().contains(QStringLiteral("iconfont")));
        QFont font(QStringLiteral("iconfont"));
        font.setPixelSize(32);
        const QRawFont raw = QRawFont::fromFont(font);
        QVERIFY(raw.isValid());
        QCOMPARE(raw.familyName(), QStringLiteral("iconfont"));
        // 1024 units per em is the font's design grid.
        QCOMPARE(int(raw.unitsPerEm()), 1024);
        for (const Glyph::NamedGlyph &entry : Glyph::kNamed)
            QVERIFY2(raw.supportsCharacter(QChar(entry.code)), entry.name);
        // Nothing outside the private-use code points of the table.
        QVERIFY(!raw.supportsCharacter(QChar('A')));
    }

    void glyphPixmap()
    {
        // A disk with the letter cut out, as the message box shows it.
        const QString colour = QStringLiteral("#34c388");
        const QImage image = straightAlpha(
            IconHelper::instance()->glyphPixmap(colour, QChar(Glyph::Info), 44, 50, 50));
        QCOMPARE(image.size(), QSize(50, 50));

        const QRgb expected = QColor(colour).rgb();
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                // Measured from each pixel's centre: anything more than 21.5 pixels from the
                // middle of the 50-pixel square must be fully transparent.
                if (std::hypot(x + 0.5 - 25, y + 0.5 - 25) > 21.5)
                    QVERIFY2(qAlpha(pixel) == 0, qPrintable(QStringLiteral("(%1, %2) outside").arg(x).arg(y)));
                if (qAlpha(pixel) == 255) {
                    // Setting the alpha byte on both sides compares only the RGB channels.
                    QCOMPARE(pixel | 0xff000000, expected | 0xff000000);
                    ++opaque;
                }
            }
        }
        // A full disk of radius 21.5 covers about 1452 pixels, so more than 800 opaque pixels
        // rules out a thin ring or a speck.
        QVERIFY(opaque > 800);
        // The cut-out letter stays transparent: the font's holes wind the right way.
        QCOMPARE(qAlpha(image.pixel(25, 28)), 0);
        QCOMPARE(qAlpha(image.pixel(25, 14)), 0);
        QCOMPARE(qAlpha(image.pixel(13, 25)), 255);
    }

    void everyGlyphIsDrawnCentred_data()
    {
        QTest::addColumn<int>("code");
        for (const Glyph::NamedGlyph &entry : Glyph::kNamed)
            QTest::newRow(entry.name) << int(entry.code);
    }
    void everyGlyphIsDrawnCentred()
    {
        QFETCH(int, code);
        constexpr int kSide = 64;
        const QImage image = straightAlpha(
            IconHelper::instance()->glyphPixmap(QStringLiteral("#f2f2f2"), QChar(code), 48, kSide, kSide));
        const QRect bounds = paintedBounds(image);
        // Not an empty box and not a speck: even the small arrows span half the square.
        QVERIFY(!bounds.isNull());
        const int extent = qMax(bounds.width(), bounds.height());
        // The larger side must be at least 24 pixels; the failure message shows the measured
        // extent.
        QVERIFY2(extent >= 24, qPrintable(QString::number(extent)));
        QVERIFY(bounds.width() <= 48 && bounds.height() <= 48);
        // Side bearings and line metrics put the picture in the middle of the draw rectangle.
        const double cx = bounds.left() + bounds.width() / 2.0;
        const double cy = bounds.top() + bounds.height() / 2.0;
        // The centre of the painted box must lie within 1.5 pixels of the square's centre, 32, on
        // each axis.
        QVERIFY2(std::abs(cx - kSide / 2.0) <= 1.5, qPrintable(QString::number(cx)));
        QVERIFY2(std::abs(cy - kSide / 2.0) <= 1.5, qPrintable(QString::number(cy)));
    }

    void drawGlyphCentresInTheRectangle()
    {
        QImage image(100, 60, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        IconHelper::instance()->drawGlyph(&painter, QStringLiteral("#ff0000"), QChar(Glyph::Info),
                                          20, QRect(60, 10, 30, 30));
        painter.end();
        const QRect bounds = paintedBounds(image);
        // The rectangle (60, 10, 30, 30) has its centre at (75, 25), and nothing may be painted
        // outside it.
        QVERIFY(QRect(60, 10, 30, 30).contains(bounds));
        QVERIFY(std::abs(bounds.center().x() - 75) <= 1);
        QVERIFY(std::abs(bounds.center().y() - 25) <= 1);
        // Five pixels left of the centre the glyph is solid red, so the colour argument is used.
        QCOMPARE(image.pixel(bounds.center().x() - 5, bounds.center().y()), QColor(Qt::red).rgb());
    }

    void setButtonGlyph()
    {
        QToolButton button;
        IconHelper::instance()->setButtonGlyph(&button, QChar(Glyph::Close), 12);
        QCOMPARE(button.text(), QString(QChar(Glyph::Close)));
        QCOMPARE(button.font().family(), QStringLiteral("iconfont"));
        // The size argument becomes the button font's point size.
        QCOMPARE(button.font().pointSize(), 12);
    }

    void sheetFamilyNameFindsTheIconFont()
    {
        // The sheet writes "IconFont"; family names match regardless of case.
        IconHelper::instance();
        QToolButton button;
        // The sheet spells the family in a different case from the registered name.
        button.setStyleSheet(QStringLiteral("QToolButton { font-family: \"IconFont\"; }"));
        button.ensurePolished();
        QCOMPARE(QFontInfo(button.font()).family(), QStringLiteral("iconfont"));
    }

    void images_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("side");
        QTest::newRow("window icon") << ":/resources/images/logo/2.png" << 128;
        QTest::newRow("tray and sign-in logo") << ":/resources/images/app_logo_50.png" << 50;
        QTest::newRow("title bar logo") << ":/resources/images/logo_title.png" << 22;
        QTest::newRow("scroll bar up") << ":/resources/images/arrow-up.png" << 10;
        QTest::newRow("scroll bar down") << ":/resources/images/arrow-down.png" << 10;
    }
    void images()
    {
        QFETCH(QString, path);
        QFETCH(int, side);
        const QImage image(path);
        QCOMPARE(image.size(), QSize(side, side));
        QVERIFY(image.hasAlphaChannel());
        // The corner must be transparent and the middle painted, so each image has a shape on a
        // clear background.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        const QColor middle = image.pixelColor(side / 2, side / 2);
        QVERIFY(middle.alpha() > 0);
    }

    void sheetAppliesWithoutWarnings()
    {
        QFile sheetFile(QStringLiteral(":/resources/css/default.css"));
        QVERIFY(sheetFile.open(QIODevice::ReadOnly));
        // The shipped sheet contains the default accent text.
        QVERIFY(sheetFile.readAll().contains(kDefaultHighlightColor));

        s_styleWarnings.clear();
        // Installed before the sheet is applied, so warnings from applying it are caught too.
        s_previousHandler = qInstallMessageHandler(collectStyleWarnings);
        applyAccent(QStringLiteral("#ff0000"));

        // Polishing and painting is when Qt parses the application sheet and
        // each widget's share of it.
        QDialog window;
        // The widgets carry the object names the program uses, so style rules written for those
        // names get parsed too.
        window.setObjectName(QStringLiteral("probe"));
        auto *layout = new QVBoxLayout(&window);
        auto *title = new QLabel(QStringLiteral("标题"));
        title->setObjectName(QStringLiteral("winTitle"));
        auto *close = new QToolButton;
        close->setObjectName(QStringLiteral("btnClose"));
        auto *login = new QPushButton(QStringLiteral("登录"));
        login->setObjectName(QStringLiteral("btnLogin"));
        auto *menuButton = new QPushButton(QStringLiteral("设置"));
        menuButton->setMenu(new QMenu(menuButton));
        menuButton->menu()->addAction(QStringLiteral("退出"))->setCheckable(true);
        auto *search = new QLineEdit;
        search->setObjectName(QStringLiteral("lineEditSearch"));
        auto *group = new QGroupBox(QStringLiteral("账号"));
        auto *split = new QSplitter(Qt::Vertical);
        split->addWidget(new QCheckBox(QStringLiteral("自动登录")));
        split->addWidget(new QLabel(QStringLiteral("x")));
        auto *text = new QTextBrowser;
        // 200 lines overflow the browser, so its vertical scroll bar is shown and styled.
        text->setPlainText(QString(QStringLiteral("行\n")).repeated(200));
        auto *progress = new QProgressBar;
        progress->setValue(40);
        auto *frame = new QFrame;
        frame->setObjectName(QStringLiteral("splitLine"));
        const QList<QWidget *> widgets{title, close, login, menuButton, search, group, split, text, progress, frame};
        for (QWidget *widget : widgets)
            layout->addWidget(widget);
        window.resize(400, 700);
        window.grab();
        // A menu is a window of its own and is not painted by the window's grab, so it is grabbed
        // separately.
        menuButton->menu()->grab();
        text->verticalScrollBar()->grab();

        // The previous handler is restored before the check, so a failing QVERIFY does not leave
        // the collector installed.
        qInstallMessageHandler(s_previousHandler);
        QVERIFY2(s_styleWarnings.isEmpty(), qPrintable(s_styleWarnings.join(QLatin1Char('\n'))));
        // The dark look took hold.
        QCOMPARE(window.grab().toImage().pixelColor(200, 690), QColor(0x25, 0x25, 0x26));
    }

    void accentPaintsTheProgressChunk_data()
    {
        QTest::addColumn<QString>("accent");
        QTest::newRow("default green") << QString::fromLatin1(kDefaultHighlightColor);
        QTest::newRow("red") << "#ff0000";
        QTest::newRow("blue") << "#3366ff";
    }
    void accentPaintsTheProgressChunk()
    {
        QFETCH(QString, accent);
        // Each row reapplies the sheet with its accent before the bar is created.
        applyAccent(accent);
        QProgressBar bar;
        bar.setTextVisible(false);
        bar.setRange(0, 100);
        bar.setValue(50);
        bar.resize(200, 20);
        const QImage image = bar.grab().toImage();
        // At 50 % of a 200-pixel bar the chunk fills x below about 100, so x 20 shows the accent.
        QCOMPARE(image.pixelColor(20, 10), QColor(accent));
        // The rest of the groove keeps its own colour.
        QCOMPARE(image.pixelColor(180, 10), QColor(0x55, 0x55, 0x55));
    }

    void accentSetInTheSettingsFile()
    {
        QTemporaryDir dir;
        QFile ini(dir.filePath(QStringLiteral("config.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // Writes the accent under the key name exactly as spelled here, in a fresh settings file.
        ini.write("[Setting]\nHightColor=#ff0000\n");
        ini.close();
        // Starting the environment from this directory reads the file, so its accent is in place
        // before the bar is created.
        initAppEnvironment(dir.path());
        QProgressBar bar;
        bar.setTextVisible(false);
        // 100 is the top of the bar's range, so the chunk covers the whole bar and pixel 50 shows
        // the accent.
        bar.setValue(100);
        bar.resize(100, 16);
        QCOMPARE(bar.grab().toImage().pixelColor(50, 8), QColor(Qt::red));
        // Points the environment back at the shared install directory for the tests that follow.
        initAppEnvironment(m_installDir.path());
    }
};

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
