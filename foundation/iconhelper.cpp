/*
 * Loads the icon font from the application's resources in the constructor of the single lazily
 * made instance, and paints its glyphs onto a caller's painter, into a new transparent pixmap, or
 * as a button's text. All three painting methods share the one m_iconFont member. Each sets that
 * member's size itself before using it, so a size left by an earlier call does not carry over. If
 * the font cannot be registered, m_iconFont stays a default QFont and the glyphs are drawn in
 * that.
 */
#include "iconhelper.h"

#include "lazysingleton.h"

#include "appenvironment.h"
#include "fontfallback.h"

#include <QAbstractButton>
#include <QAtomicPointer>
#include <QCoreApplication>
#include <QDebug>
#include <QFontDatabase>
#include <QPainter>

namespace {
constexpr char kIconFontPath[] = ":/resources/fonts/iconfont.ttf";
QAtomicPointer<IconHelper> s_instance;
} // namespace

IconHelper *IconHelper::instance()
{
    // The lambda runs only while s_instance is empty. Its parent is the application object, so the
    // helper is deleted with it; called before that object exists, the parent is null.
    return lazySingleton(s_instance, [] { return new IconHelper(QCoreApplication::instance()); });
}

IconHelper::IconHelper(QObject *parent)
    : QObject(parent)
{
    initKorvanResources();
    const int id = QFontDatabase::addApplicationFont(QLatin1String(kIconFontPath));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        qDebug() << "load fontawesome-webfont.ttf error";
    else
        m_iconFont = QFont(families.first());
    m_iconFont.setHintingPreference(interfaceHinting());
}

void IconHelper::drawGlyph(QPainter *painter, const QString &colour, QChar glyph, int pixelSize, const QRect &rect)
{
    // save() and restore() around the work leave the caller's painter with the font, pen, brush
    // and hints it had.
    painter->save();
    m_iconFont.setPixelSize(pixelSize);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setFont(m_iconFont);
    painter->setPen(QColor(colour));
    painter->setBrush(QColor(colour));
    painter->drawText(rect, Qt::AlignCenter, QString(glyph));
    painter->restore();
}

QPixmap IconHelper::glyphPixmap(const QString &colour, QChar glyph, int pixelSize, int width, int height)
{
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(QColor(colour));
    painter.setBrush(QColor(colour));
    m_iconFont.setPixelSize(pixelSize);
    painter.setFont(m_iconFont);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QString(glyph));
    painter.end();
    return pixmap;
}

void IconHelper::setButtonGlyph(QAbstractButton *button, QChar glyph, int pointSize)
{
    m_iconFont.setPointSize(pointSize);
    button->setFont(m_iconFont);
    button->setText(QString(glyph));
}
