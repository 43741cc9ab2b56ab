/*
 * Keeps one QTextDocument per page key and appends chat lines to them as formatted runs, with
 * emoticons drawn as cached images. When m_keepLines is set, each line is also kept as a shared
 * TChatLine holding the document position where it starts, so restoreLines can cut every page back
 * to the first line that differs and replay the rest. Page creation, appends, clearing and font
 * changes run under m_lock, and the pageCreated and lineAdded signals are emitted only after it is
 * released. Every run is tagged with a role property, which restyle uses to resize the runs when
 * the font size changes.
 */
#include "chat/ChatPages.h"

#include "chat/EmoticonPictures.h"
#include "chat/Emoticons.h"

#include <QMutexLocker>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

#include <algorithm>
#include <array>

namespace chat {
namespace {

// Which size a run follows when the font size changes: label lines stay small, everything else follows it.
constexpr int kRoleProperty = QTextFormat::UserProperty + 1;
enum Role { BodyRole = 1, LabelRole = 2 };

// Label runs are capped at 8 points: a font size of 12 gives 8, and a size of 6 gives 6.
int labelSize(int fontSize) {
    return std::min(8, fontSize);
}

QTextCharFormat runFormat(Role role, int points, bool bold, const QColor& colour) {
    QTextCharFormat f;
    f.setFontFamilies(chatFontFamilies());
    f.setFontPointSize(points);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setForeground(colour);
    f.setProperty(kRoleProperty, role);
    return f;
}

// Writes text with CR LF, LF or CR as line breaks.
void appendPlain(QTextCursor& c, const QString& text, const QTextCharFormat& f) {
    // "\r\n" comes first among the alternatives, so a CR LF pair counts as one break rather than
    // two.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text.split(breaks);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A trailing break leaves an empty last piece, so "a\r\n" writes "a" and then opens a new
        // empty block; appendLine relies on this to end each line.
        if (i > 0)
            c.insertBlock(QTextBlockFormat(), f);
        if (!lines[i].isEmpty())
            c.insertText(lines[i], f);
    }
}

// index must lie in 0..kEmoticonCount-1, because it is not checked here; the table is built once,
// on the first call.
const QImage& cachedPicture(int index) {
    // Drawn at twice the logical size so high-density screens and saved files stay sharp.
    static const std::array<QImage, kEmoticonCount> pictures = [] {
        std::array<QImage, kEmoticonCount> all;
        for (int i = 0; i < kEmoticonCount; ++i)
            all[i] = emoticonPicture(i, 2.0);
        return all;
    }();
    return pictures[index];
}

void insertEmoticon(QTextCursor& c, const ChatPiece& piece, const QTextCharFormat& base) {
    const QString name = QStringLiteral("emoticon:%1").arg(piece.emoticon);
    // The picture is registered in each document under a name per emoticon index, so every page
    // can resolve the image.
    c.document()->addResource(QTextDocument::ImageResource, QUrl(name), cachedPicture(piece.emoticon));
    QTextImageFormat f;
    f.merge(base);
    f.setName(name);
    // The picture is drawn at twice kEmoticonSize, so it is shown scaled down to this size.
    f.setWidth(kEmoticonSize);
    f.setHeight(kEmoticonSize);
    f.setToolTip(piece.text);
    f.setVerticalAlignment(QTextCharFormat::AlignBaseline);
    c.insertImage(f);
}

void appendWithEmoticons(QTextCursor& c, const QString& text, const QTextCharFormat& f) {
    for (const ChatPiece& piece : splitEmoticons(text)) {
        if (piece.emoticon < 0)
            appendPlain(c, piece.text, f);
        else
            insertEmoticon(c, piece, f);
    }
}

// Only the point size is merged, so colour, weight and family stay as written; runs without a role
// property are skipped.
void restyle(QTextDocument& doc, int fontSize) {
    QTextCursor c(&doc);
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QVariant role = frag.charFormat().property(kRoleProperty);
            if (!role.isValid())
                continue;
            QTextCharFormat size;
            // For a font size of 14, label runs become 8 points and all other runs become 14.
            size.setFontPointSize(role.toInt() == LabelRole ? labelSize(fontSize) : fontSize);
            c.setPosition(frag.position());
            c.setPosition(frag.position() + frag.length(), QTextCursor::KeepAnchor);
            c.mergeCharFormat(size);
        }
    }
}

} // namespace

QColor colorFromRef(std::uint32_t bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

const QStringList& chatFontFamilies() {
    static const QStringList families = {QStringLiteral("Tahoma"), QStringLiteral("Verdana"),
                                         QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")};
    return families;
}

// The line times come from the local time unless the clock is replaced.
TChatPages::TChatPages(QObject* parent) : QObject(parent), m_clock([] { return QTime::currentTime(); }) {}

TChatPages::~TChatPages() {
    emit closing();
}

QTextDocument* TChatPages::addChatLine(std::int32_t key, const QString& label, bool system, bool withTime,
                                       std::uint32_t colour, const QString& text) {
    bool created = false;
    QTextDocument* doc = nullptr;
    {
        QMutexLocker lock(&m_lock);
        // The time text is fixed when the line is added, so toggling the timing later does not
        // change lines already on a page.
        auto line = std::make_shared<TChatLine>(TChatLine{key, label, system, timeText(withTime), colour, text});
        doc = appendLine(*line, created);
        if (m_keepLines)
            m_lines.push_back(std::move(line));
    }
    // The signals go out after the lock is released, so the slots connected to them run without
    // m_lock held.
    if (created)
        emit pageCreated(key, doc);
    emit lineAdded(key);
    return doc;
}

// The caller must hold m_lock. line.start records the page's end before writing, and restoreLines
// cuts from that position.
QTextDocument* TChatPages::appendLine(TChatLine& line, bool& created) {
    QTextDocument* doc = pageLocked(line.key, created);
    QTextCursor c(doc);
    c.movePosition(QTextCursor::End);
    line.start = c.position();
    // A system line is a single run "label time: text" in the system colour. Any other line is a
    // bold, small label line in kColorOtherLine, followed by the body in the line's own colour and
    // a closing break.
    if (line.system) {
        const auto f = runFormat(BodyRole, m_fontSize, false, colorFromRef(kColorSystem));
        appendPlain(c, line.label + line.time + QStringLiteral(": ") + line.text + QStringLiteral("\r\n"), f);
    } else {
        appendPlain(c, line.label + line.time + QStringLiteral("\r\n"),
                    runFormat(LabelRole, labelSize(m_fontSize), true, colorFromRef(kColorOtherLine)));
        const auto f = runFormat(BodyRole, m_fontSize, false, colorFromRef(line.colour));
        appendWithEmoticons(c, line.text, f);
        appendPlain(c, QStringLiteral("\r\n"), f);
    }
    return doc;
}

// Lines are compared by shared pointer, not by content. For example, if the current lines are A B
// C D and the saved ones are A B X, then common is 2, the pages of C and D are cut from those
// lines' starts, and X is appended.
void TChatPages::restoreLines(const TChatLines& lines) {
    std::vector<std::pair<std::int32_t, QTextDocument*>> created;
    {
        QMutexLocker lock(&m_lock);
        std::size_t common = 0;
        while (common < m_lines.size() && common < lines.size() && m_lines[common] == lines[common])
            ++common;
        // Earlier lines keep their places, so cutting each page from its first line to go is enough.
        std::map<std::int32_t, int> cutFrom;
        // emplace ignores keys it already holds, so each page keeps the start of its earliest line
        // that has to go.
        for (std::size_t i = common; i < m_lines.size(); ++i)
            cutFrom.emplace(m_lines[i]->key, m_lines[i]->start);
        for (const auto& [key, start] : cutFrom) {
            // count is checked first so that operator[] cannot create a page here.
            if (QTextDocument* doc = m_pages.count(key) ? m_pages[key].get() : nullptr) {
                QTextCursor c(doc);
                c.setPosition(start);
                c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
                c.removeSelectedText();
            }
        }
        m_lines.resize(common);
        for (std::size_t i = common; i < lines.size(); ++i) {
            // A copy: the saved line keeps the place it had when it was saved.
            TChatLine line = *lines[i];
            bool made = false;
            QTextDocument* doc = appendLine(line, made);
            if (made)
                created.emplace_back(line.key, doc);
            // The saved pointer is reused when the replay puts the line at its saved place, so
            // later restores still match it; otherwise a new copy is stored with the new start.
            m_lines.push_back(line.start == lines[i]->start ? lines[i] : std::make_shared<const TChatLine>(line));
        }
    }
    for (const auto& [key, doc] : created)
        emit pageCreated(key, doc);
    // lineAdded is emitted once, always with kPublicPage, whichever pages the restored lines went
    // to.
    emit lineAdded(kPublicPage);
}

QTextDocument* TChatPages::page(std::int32_t key) {
    bool created = false;
    QTextDocument* doc = nullptr;
    {
        QMutexLocker lock(&m_lock);
        doc = pageLocked(key, created);
    }
    if (created)
        emit pageCreated(key, doc);
    return doc;
}

QTextDocument* TChatPages::findPage(std::int32_t key) const {
    QMutexLocker lock(&m_lock);
    const auto it = m_pages.find(key);
    return it == m_pages.end() ? nullptr : it->second.get();
}

QList<std::int32_t> TChatPages::pageKeys() const {
    QMutexLocker lock(&m_lock);
    return m_order;
}

// The documents are emptied, but the pages and m_order stay, so pageKeys still lists them.
void TChatPages::clearChatLocal() {
    QMutexLocker lock(&m_lock);
    for (auto& [key, doc] : m_pages)
        doc->clear();
    m_lines.clear();
}

// The setting is read only when a line is added, so lines already shown keep their time text or
// lack of it.
void TChatPages::setShowTiming(bool on) {
    m_showTiming = on;
}

void TChatPages::setFontSize(int points) {
    QMutexLocker lock(&m_lock);
    // Sizes below 1 become 1, and every existing page is then resized to the new size.
    m_fontSize = std::max(1, points);
    for (auto& [key, doc] : m_pages)
        restyle(*doc, m_fontSize);
}

QTextDocument* TChatPages::pageLocked(std::int32_t key, bool& created) {
    // operator[] inserts an empty slot for an unknown key, and that empty slot is what marks the
    // page as new.
    auto& slot = m_pages[key];
    created = !slot;
    if (created) {
        slot = std::make_unique<QTextDocument>();
        slot->setUndoRedoEnabled(false);
        QFont font;
        font.setFamilies(chatFontFamilies());
        font.setPointSize(kChatViewFontSize);
        slot->setDefaultFont(font);
        // m_order records the keys in creation order; pageKeys returns a copy of it.
        m_order << key;
    }
    return slot.get();
}

QString TChatPages::timeText(bool withTime) const {
    if (!m_showTiming || !withTime)
        return {};
    // For example, at 14:05 this gives " [14:05] ", which goes between the label and the rest of
    // the line.
    return QStringLiteral(" [") + m_clock().toString(QStringLiteral("hh:mm")) + QStringLiteral("] ");
}

} // namespace chat
