#include "protocol/DesktopRegistration.h"

#include "platform/ShellIntegration.h"

#include <QBuffer>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace protocol {

QImage programIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    // The tile.
    QLinearGradient tile(0, 0, 0, 64);
    tile.setColorAt(0, QColor(0x3b, 0x82, 0xf6));
    tile.setColorAt(1, QColor(0x1d, 0x4e, 0xd8));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 13, 13);
    // The board on its stand.
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(24, 44), QPointF(18, 55));
    p.drawLine(QPointF(40, 44), QPointF(46, 55));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(11, 13, 42, 31), 4, 4);
    // A stroke on the board.
    QPainterPath stroke;
    stroke.moveTo(17, 35);
    stroke.cubicTo(23, 22, 29, 38, 35, 27);
    stroke.lineTo(41, 24);
    p.setPen(QPen(QColor(0x1d, 0x4e, 0xd8), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(stroke);
    // The live dot.
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(QColor(0x22, 0xc5, 0x5e));
    p.drawEllipse(QPointF(50, 14), 7, 7);
    p.end();
    return image;
}

bool registerProgram(const QString& executablePath) {
    platform::ShellRegistration reg;
    reg.executablePath = QFileInfo(executablePath).absoluteFilePath();
    for (int size : {32, 48, 64, 128, 256}) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        programIcon(size).save(&buffer, "PNG");
        reg.iconPngs.emplace_back(size, png);
    }
    return platform::registerShellTypes(reg, platform::userDataHome(), platform::userConfigHome());
}

} // namespace protocol
