/*
 * Builds the test client and the fixture files the document tests use. DocClient adds the
 * participants, boards, documents and presentations subsystems to one session's TDM. It also
 * captures each file the documents subsystem would hand to the desktop. Three free functions write
 * a patterned file of a given size, a PDF with numbered pages and a two-slide flat ODF
 * presentation. Each returns its path, or an empty string when the file cannot be opened.
 */
#include "DocumentsKit.h"

#include "documents/ResourceTypes.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>

namespace doctest {

DocClient::DocClient(const QString& link) : m_session(link) {
    auto& tdm = m_session.tdm();
    m_participants = &tdm.addSubsystem<session::TParticipants>(tdm);
    m_boards = &tdm.addSubsystem<whiteboard::TXAuloraWhiteBoards>(tdm);
    m_documents = &tdm.addSubsystem<documents::TDocuments>(tdm);
    // Presentations are built on the documents subsystem, so it is added after it.
    m_presentations = &tdm.addSubsystem<documents::TPresentations>(*m_documents);
    // The desktop is never asked to open anything in a test; what it would have been given is kept.
    m_documents->openFile = [this](const QString& path) {
        // The real refusal check still runs, so a refused type returns its message and is not
        // recorded; only accepted paths reach m_opened.
        const QString refusal = documents::openRefusal(path);
        if (refusal.isEmpty())
            m_opened << path;
        return refusal;
    };
}

bool DocClient::enter() {
    return m_session.enterRoom();
}

int DocClient::mark(std::int32_t userId) {
    const session::TUserNode* e = m_participants->model().findParticipant(userId);
    // -1 when the user is not in the participants model.
    return e ? e->activityImageIndex() : -1;
}

QString makeFile(const QString& folder, const QString& name, qint64 bytes) {
    const QString path = QDir(folder).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    // A 64 KiB block of a to z repeated. The last write is cut to what is left, so 5000 bytes is
    // one partial write, and zero or negative sizes leave an empty file.
    QByteArray block(64 * 1024, '\0');
    for (int i = 0; i < block.size(); ++i)
        block[i] = char('a' + i % 26);
    for (qint64 left = bytes; left > 0; left -= block.size())
        f.write(block.constData(), std::min<qint64>(left, block.size()));
    return path;
}

QString makePdf(const QString& folder, const QString& name, int pages) {
    const QString path = QDir(folder).filePath(name);
    QPdfWriter pdf(path);
    pdf.setPageSize(QPageSize(QPageSize::A5));
    // At 72 dpi one unit is one point, so the 400 by 400 text box fits inside the A5 page (about
    // 420 by 595 points).
    pdf.setResolution(72);
    QPainter p(&pdf);
    for (int i = 1; i <= pages; ++i) {
        if (i > 1)
            pdf.newPage();
        p.setFont(QFont(QStringLiteral("Sans"), 48));
        p.drawText(QRect(0, 0, 400, 400), Qt::AlignCenter, QStringLiteral("Page %1").arg(i));
    }
    p.end();
    return path;
}

QString makeSlides(const QString& folder, const QString& name) {
    static const char* const kSlides = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.presentation">
<office:body><office:presentation>
<draw:page draw:name="one"><draw:frame svg:x="2cm" svg:y="2cm" svg:width="20cm" svg:height="4cm">
<draw:text-box><text:p>Slide one</text:p></draw:text-box></draw:frame></draw:page>
<draw:page draw:name="two"><draw:frame svg:x="2cm" svg:y="2cm" svg:width="20cm" svg:height="4cm">
<draw:text-box><text:p>Slide two</text:p></draw:text-box></draw:frame></draw:page>
</office:presentation></office:body></office:document>
)";
    const QString path = QDir(folder).filePath(name);
    QFile f(path);
    // A failed write is treated like a failed open.
    if (!f.open(QIODevice::WriteOnly) || f.write(kSlides) < 0)
        return {};
    return path;
}

} // namespace doctest
