// aulora-artwork OUTDIR: draws the board templates into OUTDIR/WbTemplates and the clip-art library into
// OUTDIR/ClipArt/<group>. Run at build time. Pictures are PNG on white: the board's picture loader shows white
// through, so clip art sits on any board; what must stay white inside a picture is drawn in near-white.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <functional>
#include <span>
#include <utility>

namespace {

// Stroke and text colour of the symbols and outline shapes, and the fill of dark details such as
// the smiley's eyes.
const QColor kInk(20, 40, 120);
// One step short of white; used for the bulb's highlight, the clock face and the book's pages.
const QColor kNearWhite(254, 254, 254);
// Edge of each square symbol picture, in pixels.
constexpr int kSymbolSide = 96;
// Edge of each drawn shape picture; the drawings' coordinates, such as the centre at (64, 64),
// assume this size.
constexpr int kShapeSide = 128;

// Writes <name>.png into dir. On failure it reports the path on stderr and returns false; callers
// chain it with &&, so the first failure stops the rest of that chain.
bool save(const QImage& image, const QDir& dir, const QString& name) {
    const QString file = dir.filePath(name + QStringLiteral(".png"));
    if (image.save(file, "PNG"))
        return true;
    std::fprintf(stderr, "aulora-artwork: cannot write %s\n", qPrintable(file));
    return false;
}

// Every picture starts here: no alpha channel, filled white, so anything left undrawn is white.
QImage canvas(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Templates ---------------------------------------------------------------------------------------------------------

constexpr int kBoardW = 1024;
// Template size in pixels; all four templates draw to it.
constexpr int kBoardH = 768;

// Blue rules every 32 px from y = 112 while below 752, so 20 rules from 112 to 720; a red margin
// at x = 96 and three grey punch holes at x = 40.
QImage linedPaper() {
    QImage image = canvas(kBoardW, kBoardH);
    QPainter p(&image);
    p.setPen(QPen(QColor(150, 190, 230), 1));
    for (int y = 112; y < kBoardH - 16; y += 32)
        p.drawLine(0, y, kBoardW, y);
    p.setPen(QPen(QColor(230, 120, 120), 2));
    p.drawLine(96, 0, 96, kBoardH);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(235, 235, 235));
    for (int y : {150, 384, 618})
        p.drawEllipse(QPoint(40, y), 12, 12);
    return image;
}

// A 16 px grid whose lines at multiples of 80 (every fifth) are darker: x = 80 and 160 are dark, x
// = 16 to 64 light.
QImage graphPaper() {
    QImage image = canvas(kBoardW, kBoardH);
    QPainter p(&image);
    for (int x = 0; x <= kBoardW; x += 16) {
        p.setPen(QPen(x % 80 == 0 ? QColor(150, 200, 150) : QColor(215, 235, 215), 1));
        p.drawLine(x, 0, x, kBoardH);
    }
    for (int y = 0; y <= kBoardH; y += 16) {
        p.setPen(QPen(y % 80 == 0 ? QColor(150, 200, 150) : QColor(215, 235, 215), 1));
        p.drawLine(0, y, kBoardW, y);
    }
    return image;
}

// Origin at the centre (512, 384). The grid starts at cx % unit and cy % unit, both 0 here, so
// grid lines pass through the origin.
QImage coordinatePlane() {
    QImage image = canvas(kBoardW, kBoardH);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const int unit = 32, cx = kBoardW / 2, cy = kBoardH / 2;
    p.setPen(QPen(QColor(225, 225, 225), 1));
    for (int x = cx % unit; x <= kBoardW; x += unit)
        p.drawLine(x, 0, x, kBoardH);
    for (int y = cy % unit; y <= kBoardH; y += unit)
        p.drawLine(0, y, kBoardW, y);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.drawLine(8, cy, kBoardW - 8, cy);
    p.drawLine(cx, kBoardH - 8, cx, 8);
    p.setBrush(QColor(40, 40, 40));
    p.drawPolygon(QPolygon({{kBoardW - 8, cy}, {kBoardW - 20, cy - 6}, {kBoardW - 20, cy + 6}}));
    p.drawPolygon(QPolygon({{cx, 8}, {cx - 6, 20}, {cx + 6, 20}}));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    p.setFont(font);
    // Ticks and labels only where the label fits: for x, 20 < x < 1000 keeps all of i = -15 (x =
    // 32) to 15 (x = 992); for y, 24 < y < 748 keeps only i = -11 (y = 736) to 11 (y = 32).
    for (int i = -15; i <= 15; ++i) {
        const int x = cx + i * unit;
        if (i != 0 && x > 20 && x < kBoardW - 24) {
            p.drawLine(x, cy - 4, x, cy + 4);
            // Number centred just under the x axis.
            p.drawText(QRect(x - 15, cy + 6, 30, 16), Qt::AlignCenter, QString::number(i));
        }
        const int y = cy - i * unit;
        if (i != 0 && y > 24 && y < kBoardH - 20) {
            p.drawLine(cx - 4, y, cx + 4, y);
            // Number right-aligned in a box that ends 8 px left of the y axis.
            p.drawText(QRect(cx - 38, y - 8, 30, 16), Qt::AlignRight | Qt::AlignVCenter, QString::number(i));
        }
    }
    font.setPixelSize(18);
    font.setItalic(true);
    p.setFont(font);
    p.drawText(kBoardW - 30, cy - 12, QStringLiteral("x"));
    p.drawText(cx + 12, 26, QStringLiteral("y"));
    return image;
}

QImage musicStaff() {
    QImage image = canvas(kBoardW, kBoardH);
    QPainter p(&image);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    for (int staff = 0; staff < 6; ++staff) {
        const int top = 70 + staff * 116;
        for (int line = 0; line < 5; ++line)
            p.drawLine(48, top + line * 12, kBoardW - 48, top + line * 12);
        p.drawLine(48, top, 48, top + 48);
        p.drawLine(kBoardW - 48, top, kBoardW - 48, top + 48);
    }
    return image;
}

// Clip art: symbols -------------------------------------------------------------------------------------------------

struct Symbol {
    // Becomes the file name of the picture.
    const char* name;
    // UTF-16 text drawn as the picture, one or more code units.
    const char16_t* glyph;
};

// One 96 px picture per entry in the Mathematics group, named after the entry.
constexpr Symbol kMathematics[] = {
    {"Plus", u"+"},
    {"Minus", u"\u2212"},
    {"Times", u"\u00D7"},
    {"Divide", u"\u00F7"},
    {"Equals", u"="},
    {"Not Equal", u"\u2260"},
    {"Approximately", u"\u2248"},
    {"Less Than", u"<"},
    {"Greater Than", u">"},
    {"Less or Equal", u"\u2264"},
    {"Greater or Equal", u"\u2265"},
    {"Plus Minus", u"\u00B1"},
    {"Square Root", u"\u221A"},
    {"Pi", u"\u03C0"},
    {"Infinity", u"\u221E"},
    {"Integral", u"\u222B"},
    {"Sum", u"\u2211"},
    {"Delta", u"\u0394"},
    {"Angle", u"\u2220"},
    {"Degree", u"\u00B0"},
    {"Element Of", u"\u2208"},
    {"Therefore", u"\u2234"},
    {"Alpha", u"\u03B1"},
    {"Beta", u"\u03B2"},
    {"Theta", u"\u03B8"},
    {"Percent", u"%"},
    {"Squared", u"x\u00B2"},
    {"Fraction", u"\u00BD"},
    {"Parallel", u"\u2225"},
    {"Perpendicular", u"\u22A5"},
};

// Draws the text centred in ink. text.size() counts UTF-16 code units, so a two-unit text such as
// the Squared entry gets the 52 px size and a single glyph 68 px.
QImage symbol(const char16_t* glyph) {
    QImage image = canvas(kSymbolSide, kSymbolSide);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    const QString text = QString::fromUtf16(glyph);
    font.setPixelSize(text.size() > 1 ? 52 : 68);
    p.setFont(font);
    p.setPen(kInk);
    p.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}

// Clip art: drawn shapes --------------------------------------------------------------------------------------------

using Drawing = std::function<void(QPainter&)>;

// name is the file name; draw paints on a painter that shape() has already set up.
struct Shape {
    const char* name;
    Drawing draw;
};

// Gives each drawing a white 128 px canvas, antialiasing and a 3 px round ink pen; drawings change
// pen or brush only on this painter, which ends with the picture.
QImage shape(const Drawing& draw) {
    QImage image = canvas(kShapeSide, kShapeSide);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    draw(p);
    return image;
}

// Ten points alternating outer and inner radius, 36 degrees apart: i = 0 is at angle -90 degrees
// and outer radius, so the first tip sits directly above the centre.
QPolygonF star(QPointF centre, double outer, double inner) {
    QPolygonF points;
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double r = i % 2 ? inner : outer;
        points << centre + QPointF(std::cos(a) * r, std::sin(a) * r);
    }
    return points;
}

// The polygon points along +x with its tip at x = 46 and is turned about the canvas centre; since
// y grows downward, 90 degrees points down and -90 up. save and restore keep the turn from
// reaching later drawing.
void arrow(QPainter& p, double angleDegrees, const QColor& colour) {
    p.save();
    p.translate(64, 64);
    p.rotate(angleDegrees);
    p.setPen(QPen(colour.darker(140), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(colour);
    p.drawPolygon(QPolygonF({{-44, -12}, {8, -12}, {8, -30}, {46, 0}, {8, 30}, {8, 12}, {-44, 12}}));
    p.restore();
}

// Outlines in the default ink pen with no brush, unless an entry sets its own.
const Shape kGeometry[] = {
    {"Triangle",
     [](QPainter& p) {
         p.drawPolygon(QPolygonF({{64, 16}, {114, 108}, {14, 108}}));
     }},
    {"Right Triangle",
     [](QPainter& p) {
         p.drawPolygon(QPolygonF({{20, 16}, {20, 108}, {112, 108}}));
         // The right-angle mark in the corner at (20, 108).
         p.drawPolyline(QPolygonF({{20, 92}, {36, 92}, {36, 108}}));
     }},
    {"Square", [](QPainter& p) { p.drawRect(QRectF(20, 20, 88, 88)); }},
    {"Rectangle", [](QPainter& p) { p.drawRect(QRectF(10, 34, 108, 60)); }},
    {"Circle with Radius",
     [](QPainter& p) {
         p.drawEllipse(QPointF(64, 64), 48, 48);
         p.drawLine(64, 64, 112, 64);
         // Ink brush only for the centre dot; the label uses a 14 pt italic serif, weight -1
         // leaving the default weight.
         p.setBrush(kInk);
         p.drawEllipse(QPointF(64, 64), 3, 3);
         p.setFont(QFont(QStringLiteral("DejaVu Serif"), 14, -1, true));
         p.drawText(QRectF(76, 40, 24, 22), Qt::AlignCenter, QStringLiteral("r"));
     }},
    {"Parallelogram",
     [](QPainter& p) {
         p.drawPolygon(QPolygonF({{36, 30}, {118, 30}, {92, 98}, {10, 98}}));
     }},
    {"Trapezoid",
     [](QPainter& p) {
         p.drawPolygon(QPolygonF({{40, 30}, {88, 30}, {118, 98}, {10, 98}}));
     }},
    {"Hexagon",
     [](QPainter& p) {
         QPolygonF h;
         for (int i = 0; i < 6; ++i)
             h << QPointF(64 + 50 * std::cos(i * M_PI / 3), 64 + 50 * std::sin(i * M_PI / 3));
         p.drawPolygon(h);
     }},
    {"Cube",
     [](QPainter& p) {
         // Front face as a square, top and right faces as polylines; the three hidden edges dashed
         // in a thinner pen.
         p.drawRect(QRectF(18, 44, 64, 64));
         p.drawPolyline(QPolygonF({{18, 44}, {46, 18}, {110, 18}, {82, 44}}));
         p.drawPolyline(QPolygonF({{110, 18}, {110, 82}, {82, 108}}));
         p.setPen(QPen(kInk, 1.5, Qt::DashLine));
         p.drawPolyline(QPolygonF({{18, 108}, {46, 82}, {110, 82}}));
         p.drawLine(46, 82, 46, 18);
     }},
    {"Cylinder",
     [](QPainter& p) {
         p.drawEllipse(QRectF(28, 14, 72, 24));
         p.drawLine(28, 26, 28, 102);
         p.drawLine(100, 26, 100, 102);
         // Qt arcs use 1/16 degree: start 180, span 180 draws only the lower half of the base
         // ellipse, the half that shows.
         p.drawArc(QRectF(28, 90, 72, 24), 180 * 16, 180 * 16);
     }},
    {"Axes",
     [](QPainter& p) {
         p.drawLine(12, 100, 116, 100);
         p.drawLine(28, 116, 28, 12);
         p.setBrush(kInk);
         p.drawPolygon(QPolygonF({{118, 100}, {108, 95}, {108, 105}}));
         p.drawPolygon(QPolygonF({{28, 10}, {23, 20}, {33, 20}}));
         // The curve in red, with the brush cleared so the path is not filled.
         p.setPen(QPen(QColor(200, 40, 40), 3));
         p.setBrush(Qt::NoBrush);
         QPainterPath curve(QPointF(30, 96));
         curve.cubicTo(60, 96, 80, 70, 110, 20);
         p.drawPath(curve);
     }},
    {"Protractor",
     [](QPainter& p) {
         // Upper half of a circle centred at (64, 80), radius 56; ticks every 15 degrees run in to
         // radius 48, or to 40 at multiples of 45.
         p.drawChord(QRectF(8, 24, 112, 112), 0, 180 * 16);
         for (int deg = 0; deg <= 180; deg += 15) {
             const double a = deg * M_PI / 180;
             const double r1 = deg % 45 == 0 ? 40 : 48;
             p.drawLine(QPointF(64 + 56 * std::cos(a), 80 - 56 * std::sin(a)),
                        QPointF(64 + r1 * std::cos(a), 80 - r1 * std::sin(a)));
         }
     }},
};

// Coloured icons; each entry sets the pens and brushes it needs.
const Shape kClassroom[] = {
    {"Check Mark",
     [](QPainter& p) {
         p.setPen(QPen(QColor(20, 150, 40), 16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
         p.drawPolyline(QPolygonF({{22, 66}, {52, 98}, {108, 30}}));
     }},
    {"Cross",
     [](QPainter& p) {
         p.setPen(QPen(QColor(210, 30, 30), 16, Qt::SolidLine, Qt::RoundCap));
         p.drawLine(28, 28, 100, 100);
         p.drawLine(100, 28, 28, 100);
     }},
    {"Star",
     [](QPainter& p) {
         p.setPen(QPen(QColor(190, 130, 0), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
         p.setBrush(QColor(255, 200, 30));
         p.drawPolygon(star(QPointF(64, 68), 56, 24));
     }},
    {"Question Mark",
     [](QPainter& p) {
         QFont font(QStringLiteral("DejaVu Sans"));
         font.setPixelSize(100);
         font.setBold(true);
         p.setFont(font);
         p.setPen(QColor(30, 90, 200));
         p.drawText(QRect(0, 0, kShapeSide, kShapeSide), Qt::AlignCenter, QStringLiteral("?"));
     }},
    {"Exclamation Mark",
     [](QPainter& p) {
         QFont font(QStringLiteral("DejaVu Sans"));
         font.setPixelSize(100);
         font.setBold(true);
         p.setFont(font);
         p.setPen(QColor(230, 120, 0));
         p.drawText(QRect(0, 0, kShapeSide, kShapeSide), Qt::AlignCenter, QStringLiteral("!"));
     }},
    {"Light Bulb",
     [](QPainter& p) {
         p.setBrush(QColor(255, 230, 90));
         QPainterPath bulb;
         bulb.moveTo(46, 84);
         bulb.cubicTo(20, 64, 24, 14, 64, 14);
         bulb.cubicTo(104, 14, 108, 64, 82, 84);
         bulb.closeSubpath();
         p.drawPath(bulb);
         p.setBrush(QColor(160, 160, 170));
         p.drawRect(QRectF(46, 84, 36, 24));
         p.drawLine(46, 92, 82, 92);
         p.drawLine(46, 100, 82, 100);
         p.setPen(QPen(kNearWhite, 4, Qt::SolidLine, Qt::RoundCap));
         p.drawArc(QRectF(38, 28, 40, 40), 100 * 16, 70 * 16);
     }},
    {"Arrow Right", [](QPainter& p) { arrow(p, 0, QColor(40, 120, 220)); }},
    {"Arrow Left", [](QPainter& p) { arrow(p, 180, QColor(40, 120, 220)); }},
    {"Arrow Up", [](QPainter& p) { arrow(p, -90, QColor(40, 170, 80)); }},
    {"Arrow Down", [](QPainter& p) { arrow(p, 90, QColor(220, 70, 50)); }},
    {"Smiley",
     [](QPainter& p) {
         p.setBrush(QColor(255, 215, 40));
         p.drawEllipse(QPointF(64, 64), 52, 52);
         p.setBrush(kInk);
         p.drawEllipse(QPointF(46, 50), 6, 9);
         p.drawEllipse(QPointF(82, 50), 6, 9);
         p.setBrush(Qt::NoBrush);
         p.setPen(QPen(kInk, 5, Qt::SolidLine, Qt::RoundCap));
         // Smile: the arc from 200 to 340 degrees, the lower part of the ellipse.
         p.drawArc(QRectF(36, 44, 56, 48), 200 * 16, 140 * 16);
     }},
    {"Clock",
     [](QPainter& p) {
         p.setBrush(kNearWhite);
         p.drawEllipse(QPointF(64, 64), 52, 52);
         // Twelve hour ticks 30 degrees apart, from radius 44 to 50.
         for (int h = 0; h < 12; ++h) {
             const double a = h * M_PI / 6;
             p.drawLine(QPointF(64 + 44 * std::cos(a), 64 + 44 * std::sin(a)),
                        QPointF(64 + 50 * std::cos(a), 64 + 50 * std::sin(a)));
         }
         p.setPen(QPen(kInk, 5, Qt::SolidLine, Qt::RoundCap));
         p.drawLine(64, 64, 64, 30);
         p.drawLine(64, 64, 90, 74);
     }},
    {"Book",
     [](QPainter& p) {
         p.setBrush(QColor(180, 50, 50));
         p.drawRoundedRect(QRectF(24, 16, 80, 96), 4, 4);
         p.setBrush(kNearWhite);
         p.drawRect(QRectF(32, 100, 72, 8));
         p.setPen(QPen(QColor(255, 220, 150), 2));
         p.drawLine(40, 40, 88, 40);
         p.drawLine(40, 50, 80, 50);
     }},
    {"Pencil",
     [](QPainter& p) {
         // Drawn lying along +x about the centre, then turned -45 degrees; the tip is the triangle
         // ending at x = 50 and the eraser the block behind x = -40.
         p.translate(64, 64);
         p.rotate(-45);
         p.setBrush(QColor(250, 190, 40));
         p.drawRect(QRectF(-40, -10, 68, 20));
         p.setBrush(QColor(240, 200, 160));
         p.drawPolygon(QPolygonF({{28, -10}, {50, 0}, {28, 10}}));
         p.setBrush(QColor(230, 130, 150));
         p.drawRect(QRectF(-52, -10, 12, 20));
     }},
};

// Creates root/group, fails when it cannot, and hands that folder to draw, whose result is
// returned.
bool writeGroup(const QDir& root, const QString& group, const std::function<bool(const QDir&)>& draw) {
    if (!root.mkpath(group))
        return false;
    return draw(QDir(root.filePath(group)));
}

} // namespace

// Exits with 2 on a wrong argument count, 1 when any folder or picture could not be written, else
// 0. QFont and text drawing need a QGuiApplication to exist.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: aulora-artwork OUTDIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // Once ok is false, each later && skips its work, so nothing more is written after the first
    // failure.
    bool ok = out.mkpath(QStringLiteral("WbTemplates")) && out.mkpath(QStringLiteral("ClipArt"));
    const QDir templates(out.filePath(QStringLiteral("WbTemplates")));
    ok = ok && save(linedPaper(), templates, QStringLiteral("Lined Paper")) &&
         save(graphPaper(), templates, QStringLiteral("Graph Paper")) &&
         save(coordinatePlane(), templates, QStringLiteral("Coordinate Plane")) &&
         save(musicStaff(), templates, QStringLiteral("Music Staff"));
    const QDir clipArt(out.filePath(QStringLiteral("ClipArt")));
    ok = ok && writeGroup(clipArt, QStringLiteral("Mathematics"), [](const QDir& dir) {
             for (const Symbol& s : kMathematics) {
                 if (!save(symbol(s.glyph), dir, QString::fromLatin1(s.name)))
                     return false;
             }
             return true;
         });
    // Both shape groups run through one loop; the init-capture copies the span, a pointer and a
    // length, not the shapes.
    for (const auto& [group, shapes] : {std::pair(QStringLiteral("Geometry"), std::span<const Shape>(kGeometry)),
                                        std::pair(QStringLiteral("Classroom"), std::span<const Shape>(kClassroom))}) {
        ok = ok && writeGroup(clipArt, group, [shapes = shapes](const QDir& dir) {
                 for (const Shape& s : shapes) {
                     if (!save(shape(s.draw), dir, QString::fromLatin1(s.name)))
                         return false;
                 }
                 return true;
             });
    }
    return ok ? 0 : 1;
}
