#pragma once

#include <QFont>
#include <QObject>
#include <QPixmap>

class QAbstractButton;
class QPainter;

// The icon font and the painting of its glyphs (codes in iconglyphs.h).
// Created on first use as a child of the application object.
class IconHelper : public QObject
{
    Q_OBJECT
public:
    static IconHelper *instance();

    // Paints the glyph centred in rect, at pixelSize, in colour.
    void drawGlyph(QPainter *painter, const QString &colour, QChar glyph, int pixelSize, const QRect &rect);
    // A transparent width x height picture with the glyph centred.
    QPixmap glyphPixmap(const QString &colour, QChar glyph, int pixelSize, int width, int height);
    // The button shows the glyph as its text, in the icon font at pointSize.
    void setButtonGlyph(QAbstractButton *button, QChar glyph, int pointSize);

    // The icon font's family as registered ("iconfont" when the font loaded).
    QString family() const { return m_iconFont.family(); }

private:
    explicit IconHelper(QObject *parent);
    QFont m_iconFont;
};
