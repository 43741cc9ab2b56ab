/*
 * Draws the document icons with QPainter through ::ui::drawnIcon, giving every coordinate as a
 * fraction of the side s. itemIcon picks a look from kLooks by image index, draws a sheet, then
 * either a coloured band with a short label or, when the label is empty, three grey lines.
 * commandIcon draws one picture per tool bar command. Upload and Download share arrow, Next and
 * Previous share chevron, and Delete and Close share one cross.
 */
#include "documents/ui/DocumentIcons.h"

#include "documents/ResourceTypes.h"
#include "ui/DrawnIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace documents::ui {

namespace {

using namespace ::ui::palette;
using ::ui::roundPen;

// The look of one item type: the image index it matches, the band colour and the label. An empty
// label means lines instead of a band.
struct TItemLook {
    int image;
    QColor band;
    const char* label;
};

// Lookup does not depend on the order, except that entry 4 (kOtherFile, no label) is the fallback
// in itemIcon; moving it changes the default look.
const TItemLook kLooks[] = {
    {images::kPicture, QColor(0x8e, 0x44, 0xad), "IMG"},
    {images::kText, kGreyDark, "TXT"},
    {images::kSpreadsheet, kGreenDark, "XLS"},
    {images::kArchive, kAmberDark, "ZIP"},
    {images::kOtherFile, kSlate, ""},
    {images::kMedia, QColor(0x16, 0x8a, 0x8a), "AV"},
    {images::kWordDocument, kBlue, "DOC"},
    {images::kWebPage, kSteel, "WEB"},
    {images::kSlides, QColor(0xd2, 0x5a, 0x1e), "PPT"},
    {images::kPdf, kRed, "PDF"},
};

// A sheet with a folded corner.
void sheet(QPainter& p, qreal s) {
    // The top edge stops at 0.64 and runs diagonally to (0.84, 0.24), which cuts off the upper
    // right corner.
    QPainterPath page;
    page.moveTo(s * 0.18, s * 0.04);
    page.lineTo(s * 0.64, s * 0.04);
    page.lineTo(s * 0.84, s * 0.24);
    page.lineTo(s * 0.84, s * 0.96);
    page.lineTo(s * 0.18, s * 0.96);
    page.closeSubpath();
    p.setPen(roundPen(kGreyDark, s * 0.06));
    p.setBrush(Qt::white);
    p.drawPath(page);
    // The fold line goes from where the cut begins, down to the cut's lower end and across to it.
    p.drawPolyline(QPolygonF({{s * 0.64, s * 0.04}, {s * 0.64, s * 0.24}, {s * 0.84, s * 0.24}}));
}

void arrow(QPainter& p, qreal s, bool up, const QColor& colour) {
    p.setPen(roundPen(colour, s * 0.12));
    // The shaft runs from 14% to 70% of the side; a base bar is drawn below it at 88%.
    const qreal top = s * 0.14, bottom = s * 0.70;
    p.drawLine(QPointF(s * 0.5, top), QPointF(s * 0.5, bottom));
    // The head's tip sits at the end the arrow points to, with the back 0.22 s behind it. For s =
    // 20 pointing up, tip = 2.8 and back = 7.2.
    const qreal tip = up ? top : bottom, back = up ? top + s * 0.22 : bottom - s * 0.22;
    p.drawPolyline(QPolygonF({{s * 0.28, back}, {s * 0.5, tip}, {s * 0.72, back}}));
    p.drawLine(QPointF(s * 0.18, s * 0.88), QPointF(s * 0.82, s * 0.88));
}

void chevron(QPainter& p, qreal s, bool right) {
    p.setPen(roundPen(kSteelDark, s * 0.14));
    // Pointing right gives tip 0.68 and back 0.34; left mirrors this around the middle, giving
    // 0.32 and 0.66.
    const qreal tip = right ? s * 0.68 : s * 0.32, back = right ? s * 0.34 : s * 0.66;
    p.drawPolyline(QPolygonF({{back, s * 0.18}, {tip, s * 0.5}, {back, s * 0.82}}));
}

} // namespace

QIcon itemIcon(int image) {
    // The loop does not break, so the last match wins; with no match, the other-file look stays.
    TItemLook look = kLooks[4];
    for (const auto& l : kLooks)
        if (l.image == image)
            look = l;
    return ::ui::drawnIcon(16, [look](QPainter& p, qreal s) {
        sheet(p, s);
        // With no label, three grey text lines are drawn at 46%, 62% and 78% of the height.
        if (!*look.label) {
            p.setPen(roundPen(kGrey, s * 0.06));
            for (qreal y : {0.46, 0.62, 0.78})
                p.drawLine(QPointF(s * 0.30, s * y), QPointF(s * 0.72, s * y));
            return;
        }
        // The band starts at 0.02, left of the sheet's edge at 0.18, so it hangs out over the
        // sheet's left side.
        const QRectF band(s * 0.02, s * 0.46, s * 0.74, s * 0.36);
        p.setPen(Qt::NoPen);
        p.setBrush(look.band);
        p.drawRoundedRect(band, s * 0.06, s * 0.06);
        QFont f = p.font();
        // The text is 30% of the side, at least 1 pixel. For s = 16 that gives int(4.8) = 4.
        f.setPixelSize(std::max(1, int(s * 0.30)));
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(band, Qt::AlignCenter, QString::fromLatin1(look.label));
    });
}

QIcon commandIcon(TCommandIcon icon) {
    return ::ui::drawnIcon(20, [icon](QPainter& p, qreal s) {
        switch (icon) {
        case TCommandIcon::Reload: {
            p.setPen(roundPen(kGreenDark, s * 0.11));
            // Qt angles are in sixteenths of a degree: the arc starts at 40° and spans 280°,
            // leaving an 80° gap where the triangle forms the head.
            p.drawArc(QRectF(s * 0.18, s * 0.18, s * 0.64, s * 0.64), 40 * 16, 280 * 16);
            p.setBrush(kGreenDark);
            p.setPen(Qt::NoPen);
            p.drawPolygon(QPolygonF({{s * 0.62, s * 0.10}, {s * 0.90, s * 0.26}, {s * 0.62, s * 0.40}}));
            break;
        }
        case TCommandIcon::Launch:
            p.setPen(roundPen(kSteelDark, s * 0.07));
            p.setBrush(kSteel);
            // Launch draws a screen rectangle with a green play triangle over its lower right
            // corner.
            p.drawRoundedRect(QRectF(s * 0.06, s * 0.16, s * 0.62, s * 0.46), s * 0.05, s * 0.05);
            p.setBrush(kGreen);
            p.setPen(roundPen(kGreenDark, s * 0.06));
            p.drawPolygon(QPolygonF({{s * 0.50, s * 0.50}, {s * 0.94, s * 0.72}, {s * 0.50, s * 0.94}}));
            break;
        case TCommandIcon::Upload:
            arrow(p, s, true, kBlue);
            break;
        case TCommandIcon::Download:
            arrow(p, s, false, kGreenDark);
            break;
        case TCommandIcon::Delete:
        case TCommandIcon::Close:
            // Delete and Close draw the same cross and differ only in colour.
            p.setPen(roundPen(icon == TCommandIcon::Delete ? kRed : kGreyDark, s * 0.13));
            p.drawLine(QPointF(s * 0.24, s * 0.24), QPointF(s * 0.76, s * 0.76));
            p.drawLine(QPointF(s * 0.76, s * 0.24), QPointF(s * 0.24, s * 0.76));
            break;
        case TCommandIcon::Open:
            p.setPen(roundPen(kGreenDark, s * 0.06));
            p.setBrush(kGreen);
            p.drawPolygon(QPolygonF({{s * 0.26, s * 0.14}, {s * 0.84, s * 0.5}, {s * 0.26, s * 0.86}}));
            break;
        case TCommandIcon::Next:
            chevron(p, s, true);
            break;
        case TCommandIcon::Previous:
            chevron(p, s, false);
            break;
        }
    });
}

} // namespace documents::ui
