/*
 * Turns a FOURCC into printable text and builds the translated message shown when its codec is
 * missing.
 */
#include "video/VideoTexts.h"

#include <QCoreApplication>

namespace video::texts {

QString fourccText(std::uint32_t fourcc) {
    QString code;
    // The lowest byte becomes the first character. Any byte outside printable ASCII becomes '?'.
    for (int i = 0; i < 4; ++i) {
        const char c = char((fourcc >> (8 * i)) & 0xFF);
        code += c >= 0x20 && c < 0x7F ? QChar::fromLatin1(c) : QChar(u'?');
    }
    return code;
}

QString missingCodecText(std::uint32_t fourcc) {
    const QString code = fourccText(fourcc);
    const QString settings =
        QCoreApplication::translate("Messages", "\r\nPlease open File -> Settings -> Video Settings for details.");
    // The comparison ignores case, so "wmv3" and "WMV3" both get the named message.
    if (code.toLower() == u"wmv3")
        return QCoreApplication::translate("Messages", "The Windows Media Video 9 \r\ncodec is not installed.") +
               settings;
    return QCoreApplication::translate("Messages", "The %1\r\ncodec is not installed.").arg(code) + settings;
}

} // namespace video::texts
