#pragma once
// The chat pages: one public page and one page per private correspondent, each a rich-text document that the
// chat views show. Widget-free so handlers and tests can fill pages without windows.
//
// Threads: main thread only (handlers and windows run there; workers post instead of appending). The chat lock
// guards the page list and each append; signals are emitted after it is released.

#include <QColor>
#include <QList>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>
#include <QTime>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QTextDocument;

namespace chat {

/// Colours of chat lines as 0x00BBGGRR values.
inline constexpr std::uint32_t kColorOwnLine = 0x00FF0000;          ///< blue: the own lines
inline constexpr std::uint32_t kColorOtherLine = 0x00000000;        ///< black: everybody else
inline constexpr std::uint32_t kColorAudioNotice = 0x00000080;      ///< maroon
inline constexpr std::uint32_t kColorConnectionNotice = 0x000000FF; ///< red
inline constexpr std::uint32_t kColorSystem = 0x00808080;           ///< grey: system lines and notes

/// The key of the public page; any other key is the user id of a private correspondent.
inline constexpr std::int32_t kPublicPage = 0;

/// A 0x00BBGGRR value as a QColor. The top byte (system colour marker) is ignored.
QColor colorFromRef(std::uint32_t bgr);

/// The font families of the chat views and pages, best first: Tahoma where installed, else a close sans-serif.
const QStringList& chatFontFamilies();
/// Point size of the chat views' own font.
inline constexpr int kChatViewFontSize = 10;

/// One line as it was added to a page: enough to add it again exactly so.
struct TChatLine {
    std::int32_t key = kPublicPage;
    QString label;
    bool system = false;
    QString time; ///< the time text it was written with, or empty
    std::uint32_t colour = 0;
    QString text;
    int start = 0; ///< where it begins in its page
};
using TChatLines = std::vector<std::shared_ptr<const TChatLine>>;

class TChatPages : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QTime()>;

    explicit TChatPages(QObject* parent = nullptr);
    ~TChatPages() override;

    /// Appends one entry to a page, creating the page when needed; returns the page's document.
    /// System entries are one grey line "label + time + ': ' + text"; other entries are a bold label line
    /// (label + time) and the text in the given colour with emoticons as pictures. The time text
    /// " [hh:nn] " is written only when timing is shown and withTime is set.
    QTextDocument* addChatLine(std::int32_t key, const QString& label, bool system, bool withTime, std::uint32_t colour,
                               const QString& text);

    /// The page with this key, created (empty) when missing.
    QTextDocument* page(std::int32_t key);
    /// The page with this key, or nullptr.
    QTextDocument* findPage(std::int32_t key) const;
    /// Keys of every page in creation order.
    QList<std::int32_t> pageKeys() const;

    /// Empties every page; the pages themselves stay.
    void clearChatLocal();

    /// Playback keeps the lines added since the pages were last emptied, so that a saved state can put the pages
    /// back as they were (keptLines, restoreLines).
    void setKeepLines(bool on) { m_keepLines = on; }
    const TChatLines& keptLines() const { return m_lines; }
    /// Makes the pages hold exactly these lines: the lines after the longest beginning both have in common are
    /// cut from their pages, and the others added.
    void restoreLines(const TChatLines& lines);

    /// ShowChatTiming: whether new lines carry the time text.
    void setShowTiming(bool on);
    bool showTiming() const { return m_showTiming; }
    /// ChatFontSize in points; restyles the lines already on every page.
    void setFontSize(int points);
    int fontSize() const { return m_fontSize; }
    /// The source of the time text; the local time by default.
    void setClock(Clock clock) { m_clock = std::move(clock); }

    /// Guards the page list and every append. Recursive, like the lock it stands for: a caller may hold it
    /// around several appends.
    QRecursiveMutex& chatLock() const { return m_lock; }

signals:
    /// A page was created (hidden until a view shows it).
    void pageCreated(std::int32_t key, QTextDocument* document);
    /// A line was appended to a page.
    void lineAdded(std::int32_t key);
    /// The pages are about to be destroyed; views showing them must let go of their documents now.
    void closing();

private:
    QTextDocument* pageLocked(std::int32_t key, bool& created);
    QString timeText(bool withTime) const;
    /// Adds the line to its page (creating it when needed) and fills in where it begins.
    QTextDocument* appendLine(TChatLine& line, bool& created);

    mutable QRecursiveMutex m_lock;
    std::map<std::int32_t, std::unique_ptr<QTextDocument>> m_pages;
    QList<std::int32_t> m_order;
    bool m_showTiming = false;
    int m_fontSize = 8;
    Clock m_clock;
    bool m_keepLines = false;
    TChatLines m_lines;
};

} // namespace chat
