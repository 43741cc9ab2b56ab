#pragma once
// TfrmUserControl: the personal-information window of one participant, rolled out beside the participant list.

#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace session {
class TUserNode;
}

namespace session::ui {

class TfrmUserControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFullWidth = 395;
    static constexpr int kRollStep = 25;
    static constexpr int kRollIntervalMs = 20;

    explicit TfrmUserControl(QWidget* parent = nullptr);

    /// Fills the window from the entry, clears the picture and rolls it out at the given place.
    void showProfile(const TUserNode& entry, const QPoint& topLeft);
    /// Loads the downloaded picture (or shows none).
    void setPicture(const QString& file);
    std::int32_t userId() const { return m_userId; }
    /// Role texts by role level: "Participant", "Moderator", "Super Moderator".
    static QString roleText(int roleLevel);
    QString fieldText(const QString& caption) const;

private:
    std::int32_t m_userId = 0;
    QLabel* m_picture;
    QLabel* m_title;
    std::vector<std::pair<QString, QLabel*>> m_fields;
    QTimer m_roll;
};

} // namespace session::ui
