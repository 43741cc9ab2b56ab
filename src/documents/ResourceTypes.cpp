#include "documents/ResourceTypes.h"

#include "platform/DocumentOpener.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace documents {

namespace {

struct ExtensionPicture {
    const char* ext;
    int image;
};

constexpr ExtensionPicture kPictures[] = {
    {".DOC", images::kWordDocument}, {".DOT", images::kWordDocument}, {".DOCX", images::kWordDocument},
    {".XLS", images::kSpreadsheet},  {".XLA", images::kSpreadsheet},  {".XLSX", images::kSpreadsheet},
    {".TXT", images::kText},         {".CVS", images::kText},         {".ZIP", images::kArchive},
    {".ARJ", images::kArchive},      {".ARC", images::kArchive},      {".CAB", images::kArchive},
    {".BMP", images::kPicture},      {".JPG", images::kPicture},      {".GIF", images::kPicture},
    {".PNG", images::kPicture},      {".AVI", images::kMedia},        {".MP3", images::kMedia},
    {".MPEG", images::kMedia},       {".MOV", images::kMedia},        {".DIVX", images::kMedia},
    {".HTM", images::kWebPage},      {".HTML", images::kWebPage},     {".ASP", images::kWebPage},
    {".PHP", images::kWebPage},      {".PPT", images::kSlides},       {".PPTX", images::kSlides},
    {".PPTS", images::kSlides},      {".PDF", images::kPdf},
};

// Types the desktop would run rather than show: programs, libraries, scripts, launchers and installers.
const char* const kRunnableTypes[] = {
    "application/x-executable",
    "application/x-pie-executable",
    "application/x-sharedlib",
    "application/x-shellscript",
    "application/x-desktop",
    "application/x-ms-dos-executable",
    "application/x-msdownload",
    "application/x-msi",
    "application/x-ms-shortcut",
    "application/java-archive",
    "application/x-java-jnlp-file",
    "application/x-perl",
    "text/x-python",
    "text/x-python3",
    "application/x-ruby",
    "application/javascript",
    "text/javascript",
    "application/x-csh",
    "application/x-php",
    "application/vnd.appimage",
    "application/x-iso9660-appimage",
    "application/x-deb",
    "application/vnd.debian.binary-package",
    "application/x-rpm",
    "application/x-bat",
    "text/x-makefile",
    "application/x-tcl",
};

// Extensions that run code on some desktop even where no type above claims them.
const char* const kRunnableExtensions[] = {"exe", "com", "bat", "cmd", "msi",     "scr",      "pif", "vbs", "vbe", "js",
                                           "jse", "wsf", "ps1", "jar", "sh",      "bash",     "zsh", "csh", "ksh", "py",
                                           "pl",  "rb",  "run", "bin", "desktop", "appimage", "deb", "rpm", "lnk"};

bool runnableType(const QMimeType& type) {
    for (const char* name : kRunnableTypes)
        if (type.inherits(QLatin1String(name)))
            return true;
    return false;
}

} // namespace

int imageForExtension(const QString& ext) {
    for (const auto& p : kPictures)
        if (ext.compare(QLatin1String(p.ext), Qt::CaseInsensitive) == 0)
            return p.image;
    return images::kOtherFile;
}

QString sizeInKb(qint64 bytes) {
    // std::nearbyint rounds halves to even in the default rounding mode.
    const auto kb = static_cast<qint64>(std::nearbyint(double(bytes) / 1024.0));
    return QString::number(kb) + QStringLiteral(" KB");
}

const wire::ResourceRecord* findByName(const std::vector<wire::ResourceRecord>& items, const QString& name) {
    const auto it =
        std::find_if(items.begin(), items.end(), [&](const wire::ResourceRecord& r) { return text(r.name()) == name; });
    return it == items.end() ? nullptr : &*it;
}

QString localFileName(const QString& serverName) {
    QString name = serverName;
    name.replace(u'\\', u'/');
    name = name.section(u'/', -1);
    name.remove(QChar(0));
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name.trimmed();
}

QString safeExtension(const QString& ext) {
    static const QRegularExpression plain(QStringLiteral("^\\.[A-Za-z0-9]{1,19}$"));
    return plain.match(ext).hasMatch() ? ext : QString();
}

QString openRefusal(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile())
        return QCoreApplication::translate("Messages", "The file is not there any more:\r\n%1").arg(path);
    const QString refusal =
        QCoreApplication::translate("Messages", "This file was not opened because it is a program or a script, which "
                                                "could harm your computer:\r\n%1\r\nOpen it yourself only if you "
                                                "trust the person who shared it.")
            .arg(path);
    if (info.isExecutable())
        return refusal;
    for (const char* ext : kRunnableExtensions)
        if (info.suffix().compare(QLatin1String(ext), Qt::CaseInsensitive) == 0)
            return refusal;
    const QMimeDatabase db;
    // The desktop picks the program by name and by content; neither may lead to one that runs the file.
    if (runnableType(db.mimeTypeForFile(info, QMimeDatabase::MatchExtension)) ||
        runnableType(db.mimeTypeForFile(info, QMimeDatabase::MatchContent)))
        return refusal;
    return {};
}

QString openDocument(const QString& path) {
    QString refusal = openRefusal(path);
    if (refusal.isEmpty() && !platform::documentOpener().open(path))
        refusal =
            QCoreApplication::translate("Messages", "No program could be started to open this file:\r\n%1").arg(path);
    return refusal;
}

} // namespace documents
