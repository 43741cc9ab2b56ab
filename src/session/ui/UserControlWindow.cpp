/*
 * Builds a frameless tool window that shows one participant's profile: a title, a fixed-size
 * picture and a form of captioned, selectable values. showProfile fills the form, places the
 * window at zero width at the given point and starts a timer that widens it step by step until it
 * is fully rolled out. The picture arrives separately through setPicture. Each form row is kept
 * with its untranslated caption, which fieldText uses as the row's key and the accessible names
 * translate.
 */
#include "session/ui/UserControlWindow.h"

#include "session/UserNode.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

namespace session::ui {

namespace {
// Side of the picture box in pixels; loaded pictures are scaled to fit it.
constexpr int kPictureSize = 96;
// Row order here must match the values array in showProfile. The empty caption gives an unlabeled
// row, which holds the entry's info text.
const char* const kCaptions[] = {QT_TRANSLATE_NOOP("session::ui::TfrmUserControl", "Location:"),
                                 QT_TRANSLATE_NOOP("session::ui::TfrmUserControl", "Organization / Profession:"),
                                 QT_TRANSLATE_NOOP("session::ui::TfrmUserControl", "Languages:"),
                                 "",
                                 QT_TRANSLATE_NOOP("session::ui::TfrmUserControl", "Gender:"),
                                 QT_TRANSLATE_NOOP("session::ui::TfrmUserControl", "eMail:"),
                                 QT_TRANSLATE_NOOP("session::ui::TfrmUserControl", "Role:")};
} // namespace

// Tool plus frameless gives a borderless floating window; the style sheet draws its own border,
// which needs WA_StyledBackground.
TfrmUserControl::TfrmUserControl(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("TfrmUserControl"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#TfrmUserControl { background: palette(base); border: 1px solid palette(mid); }"));
    m_title = new QLabel;
    QFont f = m_title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    m_title->setFont(f);
    auto* close = new QToolButton;
    close->setText(QStringLiteral("×"));
    close->setAccessibleName(tr("Close"));
    close->setAutoRaise(true);
    // Close only hides, and the window and its fields are reused for the next profile.
    connect(close, &QToolButton::clicked, this, &QWidget::hide);
    auto* header = new QHBoxLayout;
    header->addWidget(m_title, 1);
    header->addWidget(close);

    m_picture = new QLabel;
    m_picture->setFixedSize(kPictureSize, kPictureSize);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setFrameShape(QFrame::StyledPanel);
    auto* form = new QFormLayout;
    for (const char* c : kCaptions) {
        auto* value = new QLabel;
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // For the empty caption tr is not called and the row stays unlabeled.
        form->addRow(*c ? tr(c) : QString(), value);
        m_fields.emplace_back(QString::fromUtf8(c), value);
    }
    auto* body = new QHBoxLayout;
    body->addWidget(m_picture, 0, Qt::AlignTop);
    body->addLayout(form, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(body);

    m_roll.setInterval(kRollIntervalMs);
    // Each tick widens by kRollStep up to the full width: from 100 the widths go 125, 150, ...
    // 375, then 395 (capped), and the timer stops.
    connect(&m_roll, &QTimer::timeout, this, [this] {
        // A longer language's captions may need more than the usual width.
        const int full = std::max(kFullWidth, minimumSizeHint().width());
        const int w = std::min(width() + kRollStep, full);
        resize(w, height());
        if (w >= full)
            m_roll.stop();
    });
}

// Any level other than 0, 1 or 2 gives an empty role text.
QString TfrmUserControl::roleText(int roleLevel) {
    switch (roleLevel) {
    case 0:
        return tr("Participant");
    case 1:
        return tr("Moderator");
    case 2:
        return tr("Super Moderator");
    default:
        return {};
    }
}

void TfrmUserControl::showProfile(const TUserNode& entry, const QPoint& topLeft) {
    m_userId = entry.uid();
    const ProfileTexts p = profileTexts(entry.record());
    m_title->setText(entry.userName());
    setWindowTitle(entry.userName());
    // One value per row in kCaptions order; the loop indexes this array by field, so both must
    // have the same count.
    const QString values[] = {
        p.location, p.profession, p.languages, entry.infoText(), p.gender, p.email, roleText(int(entry.userType()))};
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const auto& [caption, label] = m_fields[i];
        label->setText(values[i]);
        // A screen reader reads the row, caption and value, as one.
        label->setAccessibleName(caption.isEmpty() ? values[i] : tr(caption.toLatin1().constData()) + u' ' + values[i]);
    }
    m_picture->clear();
    adjustSize();
    const int h = sizeHint().height();
    // Width 0 with the height the filled form needs, so the roll-out timer grows it from nothing.
    setGeometry(QRect(topLeft, QSize(0, h)));
    show();
    raise();
    m_roll.start();
}

void TfrmUserControl::setPicture(const QString& file) {
    // A missing or unreadable file gives a null pixmap and an empty box; any other picture is
    // scaled to fit, keeping its aspect ratio.
    const QPixmap p(file);
    m_picture->setPixmap(
        p.isNull() ? QPixmap() : p.scaled(kPictureSize, kPictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Matched against the untranslated kCaptions text; an unknown caption gives an empty string.
QString TfrmUserControl::fieldText(const QString& caption) const {
    for (const auto& [c, label] : m_fields)
        if (c == caption)
            return label->text();
    return {};
}

} // namespace session::ui
