#pragma once
// TfrmPostIt: the small note that slides up at the bottom-right of the work area to announce a session note or a
// chat line, stays a while, and slides away. Each announcement gets its own window; two at once lie on top of
// each other at the same place. TPostItBoard decides whether to show one and creates it.

#include <QTime>
#include <QTimer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;

namespace protocol {
struct Settings;
}

namespace chat::ui {

class TfrmPostIt : public QWidget {
    Q_OBJECT
public:
    enum class Kind { SessionNote, ChatMessage };

    static constexpr int kNoteDisplayMs = 60000;
    static constexpr int kChatDisplayMs = 20000;
    static constexpr int kSlideStepMs = 25;
    static constexpr int kSlideStepPx = 10;
    static constexpr int kMarginPx = 5;

    /// A stay-on-top note without parent that frees itself when closed. doNotPopup starts the check box.
    TfrmPostIt(Kind kind, const QString& label, const QString& text, const QTime& time, bool doNotPopup);

    /// Places the note just below the work area, 5 pixels from its right edge, shows it and slides it up until
    /// it stands 5 pixels above the work area's bottom. The display time starts now.
    void popUp();
    /// Where the slide-in ends, for the current screen.
    QPoint restingPlace() const;

    int displayTimeMs() const { return m_tmrDisplay.interval(); }
    bool displayTimerActive() const { return m_tmrDisplay.isActive(); }
    bool slidingIn() const { return m_tmrSlideIn.isActive(); }
    bool slidingOut() const { return m_tmrSlideOut.isActive(); }
    QCheckBox* doNotPopupBox() const { return m_doNotPopup; }

public slots:
    /// Ends the display time early and slides the note away.
    void slideOut();

signals:
    /// The "Do not popup any more in this session" box was clicked.
    void doNotPopupClicked(bool checked);

private:
    void stepIn();
    void stepOut();
    QRect workArea() const;
    QRect screenArea() const;

    QLabel* m_caption;
    QCheckBox* m_doNotPopup;
    QTimer m_tmrDisplay;
    QTimer m_tmrSlideIn;
    QTimer m_tmrSlideOut;
};

/// Shows the pop-up notes of chat and session notes.
class TPostItBoard : public QObject {
    Q_OBJECT
public:
    /// The settings are read, never written: clicking "Do not popup any more in this session" reports through
    /// onDoNotPopup, whose receiver sets NoPopUpsOnPostIt and DonPopUpChatMessages.
    TPostItBoard(const protocol::Settings& settings, std::function<bool()> inPlayback, QObject* parent = nullptr);

    /// A session note ("Session Note", 60 s). The caller decides by NoPopUpsOnPostIt whether to call it.
    TfrmPostIt* ShowNotePopup(const QString& label, const QString& text, const QTime& time);
    /// A chat line ("New Chat Message", 20 s, the current time); nothing when DonPopUpChatMessages is set or a
    /// recorded session plays back.
    TfrmPostIt* ShowChatPopup(const QString& text, const QString& label);

    std::function<void(bool)> onDoNotPopup;

private:
    TfrmPostIt* show(TfrmPostIt::Kind kind, const QString& label, const QString& text, const QTime& time);

    const protocol::Settings& m_settings;
    std::function<bool()> m_inPlayback;
};

} // namespace chat::ui
