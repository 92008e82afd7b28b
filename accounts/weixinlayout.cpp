/*
 * Lays out the WeChat window's painted boxes top to bottom, each placed from the one above, so the
 * stack follows the window's width.
 */
#include "weixinlayout.h"

namespace WeixinLayout {

namespace {
constexpr int kTitleMargin = 20;
constexpr int kTitleTop = 30;
constexpr int kTitleHeight = 30;
constexpr int kQrGap = 10;
constexpr int kStatusGap = 15;
constexpr int kStatusHeight = 40;
} // namespace

Rects rects(const QSize &window)
{
    Rects r;
    const int w = window.width();
    const int h = window.height();
    r.fill = QRect(1, 1, w - 2, h - 2);
    r.title = QRect(kTitleMargin, kTitleTop, w - 2 * kTitleMargin, kTitleHeight);
    // The square is as wide and tall as the title: title.bottom() 59 plus 10 puts it at 69.
    r.qr = QRect(r.title.left(), r.title.bottom() + kQrGap, r.title.width(), r.title.width());
    r.status = QRect(r.qr.left(), r.qr.bottom() + kStatusGap, r.qr.width(), kStatusHeight);
    r.hint = QRect(r.status.left(), r.status.top(), r.status.width(), r.status.height() / 2);
    // Starting on hint.bottom(), the hint's last row, the two overlap by one pixel row (342).
    r.state = QRect(r.hint.left(), r.hint.bottom(), r.hint.width(), r.hint.height());
    return r;
}

QPoint qrImageOrigin(const QRect &qr, const QSize &image)
{
    // Integer division truncates toward zero, also for a picture larger than the square.
    return QPoint(qr.left() + (qr.width() - image.width()) / 2, qr.top() + (qr.height() - image.height()) / 2);
}

} // namespace WeixinLayout
