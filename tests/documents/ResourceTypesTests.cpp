// What the libraries show for an item and which downloaded files may go to the desktop.

#include "documents/ResourceTypes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace documents;

// Matching ignores case (".Pdf", ".DOCX") but needs the leading dot: "pdf" and "" give the
// other-file picture. ".CVS" and ".csv" map to different pictures, so lookup is by the exact
// extension, case aside.
TEST(ResourceTypes, ExtensionPicturesIgnoreCase) {
    const std::pair<const char*, int> cases[] = {
        {".Pdf", images::kPdf},         {".pdf", images::kPdf},     {".csv", images::kOtherFile},
        {".CVS", images::kText},        {".txt", images::kText},    {".DOCX", images::kWordDocument},
        {".xla", images::kSpreadsheet}, {".cab", images::kArchive}, {".png", images::kPicture},
        {".divx", images::kMedia},      {".asp", images::kWebPage}, {".ppts", images::kSlides},
        {"", images::kOtherFile},       {"pdf", images::kOtherFile}};
    for (const auto& [ext, image] : cases)
        EXPECT_EQ(imageForExtension(QString::fromLatin1(ext)), image) << ext;
}

// Bytes are divided by 1024 and halves go to even: 1536 is 1.5 and gives "2 KB", 2560 is 2.5 and
// gives "2 KB", 512 is 0.5 and gives "0 KB", 3584 is 3.5 and gives "4 KB". There is no larger
// unit; 1048576 shows as "1024 KB".
TEST(ResourceTypes, SizeInKbRoundsHalvesToEven) {
    const std::pair<qint64, const char*> cases[] = {{1536, "2 KB"}, {2560, "2 KB"},      {511, "0 KB"},
                                                    {512, "0 KB"},  {513, "1 KB"},       {0, "0 KB"},
                                                    {3584, "4 KB"}, {1048576, "1024 KB"}};
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(sizeInKb(bytes), QString::fromLatin1(text)) << bytes;
}

TEST(ResourceTypes, LocalNamesAndExtensionsCannotLeaveTheirFolder) {
    // Only the last path component is kept, after either slash kind, so "../../.bashrc" gives
    // ".bashrc". A name that is only ".." or ends in a slash gives an empty name.
    const std::pair<const char*, const char*> names[] = {{"notes.pdf", "notes.pdf"},
                                                         {"../../.bashrc", ".bashrc"},
                                                         {"..\\..\\evil.exe", "evil.exe"},
                                                         {"/etc/passwd", "passwd"},
                                                         {"..", ""},
                                                         {"dir/", ""}};
    for (const auto& [server, local] : names)
        EXPECT_EQ(localFileName(QString::fromUtf8(server)), QString::fromUtf8(local)) << server;
    // An extension is kept unchanged, case included, only when it is a single dotted word. A
    // missing dot, a path, a second dot (".tar.gz") or a space all give an empty result.
    const std::pair<const char*, const char*> exts[] = {
        {".pdf", ".pdf"}, {".PPTX", ".PPTX"}, {"pdf", ""}, {"./../x", ""}, {".tar.gz", ""}, {".a b", ""}, {"", ""}};
    for (const auto& [given, kept] : exts)
        EXPECT_EQ(safeExtension(QString::fromUtf8(given)), QString::fromUtf8(kept)) << given;
}

TEST(ResourceTypes, ProgramsAndScriptsAreNeverOpened) {
    // openRefusal returns empty text when a file may be opened, and a reason when it may not.
    QTemporaryDir dir;
    // Writes the content, adds owner execute permission when asked, and returns the file's path.
    auto write = [&](const QString& name, const QByteArray& content, bool executable = false) {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        f.close();
        if (executable)
            f.setPermissions(f.permissions() | QFile::ExeOwner);
        return path;
    };
    const QByteArray pdf = "%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n";
    EXPECT_TRUE(openRefusal(write(QStringLiteral("1.pdf"), pdf)).isEmpty());
    EXPECT_TRUE(openRefusal(write(QStringLiteral("2.txt"), "plain words\n")).isEmpty());
    // Refused by its permission, by its name, by its content whatever its name.
    EXPECT_FALSE(openRefusal(write(QStringLiteral("3.pdf"), pdf, true)).isEmpty());
    EXPECT_FALSE(openRefusal(write(QStringLiteral("4.sh"), "echo hi\n")).isEmpty());
    EXPECT_FALSE(openRefusal(write(QStringLiteral("5.desktop"), "[Desktop Entry]\nExec=rm -rf ~\n")).isEmpty());
    // The upper-case ".EXE" is refused too.
    EXPECT_FALSE(openRefusal(write(QStringLiteral("6.EXE"), "MZ\x90")).isEmpty());
    EXPECT_FALSE(openRefusal(write(QStringLiteral("7"), "#!/bin/sh\nrm -rf ~\n")).isEmpty());
    EXPECT_FALSE(openRefusal(write(QStringLiteral("8.jar"), "PK\x03\x04")).isEmpty());
    // A path with no file behind it is refused, not passed.
    EXPECT_FALSE(openRefusal(dir.filePath(QStringLiteral("missing.pdf"))).isEmpty());
}
