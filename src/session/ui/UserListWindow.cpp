/*
 * Builds the attendees window: the participant list view over the shared model, the icon indexes
 * it draws with, and the context menu whose actions each emit userCommand with the model's
 * selected participant at the moment of the click. The promote entry switches to its demote text
 * just before the menu opens when the selected participant is a moderator. When a row is expanded,
 * the participant's picture is loaded from the pictures folder, and a download is asked for only
 * when no file is there yet and the session is not a playback.
 */
#include "session/ui/UserListWindow.h"

#include "session/ui/SessionIcons.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QVBoxLayout>

namespace session::ui {
namespace {

// Both captions belong to one menu entry; updatePromoteCaption picks one each time the menu opens.
constexpr char kPromote[] = QT_TRANSLATE_NOOP("session::ui::TfrmUserList", "Promote the user to Moderator");
constexpr char kDemote[] = QT_TRANSLATE_NOOP("session::ui::TfrmUserList", "Demote the user to Participant");

struct MenuItem {
    TUserCommand command;
    const char* caption;
    bool separatorAfter;
};

// The menu follows this table's order, and separatorAfter puts a line below the row. Each command
// is also the entry's index in m_actions.
constexpr MenuItem kMenu[] = {
    {TUserCommand::ShowProfile, QT_TRANSLATE_NOOP("session::ui::TfrmUserList", "Show the participant's profile"),
     false},
    {TUserCommand::SendNote, QT_TRANSLATE_NOOP("session::ui::TfrmUserList", "Send a private note to this participant"),
     false},
    {TUserCommand::ViewWebCam, QT_TRANSLATE_NOOP("session::ui::TfrmUserList", "View Participant's Web Cam"), true},
    {TUserCommand::Promote, kPromote, true},
    {TUserCommand::GiveRemoteControl,
     QT_TRANSLATE_NOOP("session::ui::TfrmUserList", "Give application sharing remote control"), false},
    {TUserCommand::DepriveRemoteControl,
     QT_TRANSLATE_NOOP("session::ui::TfrmUserList", "Deprive application sharing remote control"), true},
    {TUserCommand::GiveMicrophone, QT_TRANSLATE_NOOP("session::ui::TfrmUserList", "Give this participant a microphone"),
     false},
    {TUserCommand::DepriveMicrophone, QT_TRANSLATE_NOOP("session::ui::TfrmUserList", "Deprive the microphone"), false},
    {TUserCommand::RemoteAudioControl, QT_TRANSLATE_NOOP("session::ui::TfrmUserList", "Remote Audio Control"), true},
    {TUserCommand::AllowBoards, QT_TRANSLATE_NOOP("session::ui::TfrmUserList", "Allow the user to write on the boards"),
     false},
    {TUserCommand::DenyBoards, QT_TRANSLATE_NOOP("session::ui::TfrmUserList", "Deprive the boards"), true},
    {TUserCommand::Kick, QT_TRANSLATE_NOOP("session::ui::TfrmUserList", "Remove the participant from the session"),
     false},
};

} // namespace

TfrmUserList::TfrmUserList(TParticipantModel& model, const TImageList& imageList, QWidget* parent)
    : QWidget(parent), m_model(model), m_lvUsers(new TAuloraUserList(model, this)), m_pmUsers(new QMenu(this)) {
    setWindowTitle(tr("Attendees List"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_lvUsers);

    m_lvUsers->setToolTip(tr("Double click on a user for more options"));
    m_lvUsers->setAccessibleName(tr("Attendees List"));
    m_lvUsers->setImageList(&imageList);
    TUserListImages images;
    images.MikeRequestIndex = icons::kMikeRequest;
    images.MikeSpeakIndex = icons::kMikeSpeak;
    images.MikeGrantedIndex = icons::kMikeGranted;
    images.MikeForbiddenIndex = icons::kMikeForbidden;
    images.CamRequestIndex = icons::kCamRequest;
    images.CamBroadcastIndex = icons::kCamBroadcast;
    m_lvUsers->setImages(images);
    m_lvUsers->setUserMenu(m_pmUsers);

    for (const MenuItem& item : kMenu) {
        QAction* action = m_pmUsers->addAction(tr(item.caption));
        const TUserCommand command = item.command;
        // The selection is read when the action fires, not when the menu was built.
        connect(action, &QAction::triggered, this, [this, command] { emit userCommand(command, m_model.selected()); });
        // Stored by command value so action() can find an entry later, such as the Promote one to
        // retitle.
        m_actions[std::size_t(command)] = action;
        if (item.separatorAfter)
            m_pmUsers->addSeparator();
    }
    // Entries that wait for a feature say why in their tooltip.
    m_pmUsers->setToolTipsVisible(true);
    connect(m_pmUsers, &QMenu::aboutToShow, this, &TfrmUserList::updatePromoteCaption);
    connect(&m_model, &TParticipantModel::itemExpanded, this, &TfrmUserList::onItemExpand);
}

void TfrmUserList::updatePromoteCaption() {
    // With no selection, or a participant who is not a moderator, the entry reads as the promote
    // text.
    const TUserNode* selected = m_model.selected();
    const bool moderator = selected && selected->record().isModerator();
    action(TUserCommand::Promote)->setText(tr(moderator ? kDemote : kPromote));
}

// Empty when no folder is set; otherwise the user id names a .jpg in the folder, so id 42 gives
// "<folder>/42.jpg".
QString TfrmUserList::picturePath(std::int32_t userId) const {
    if (m_picturesFolder.isEmpty())
        return {};
    return QDir(m_picturesFolder).filePath(QString::number(userId) + QStringLiteral(".jpg"));
}

// A failed load still sets an empty image on the entry, so an earlier picture does not linger.
bool TfrmUserList::loadPicture(TUserNode* entry) {
    const QString path = picturePath(entry->uid());
    QImage picture;
    const bool loaded = !path.isEmpty() && picture.load(path);
    entry->setPicture(loaded ? picture : QImage());
    return loaded;
}

// Errors are ignored: a picture that cannot be had leaves "noface.jpg".
void TfrmUserList::onItemExpand(TUserNode* entry, bool expanded) {
    // Collapsing does nothing, and a picture that loads ends the work.
    if (!expanded || loadPicture(entry))
        return;
    const QString path = picturePath(entry->uid());
    // A file that exists but does not load is not asked for again; nothing is asked for during
    // playback or when no folder is set.
    if (!path.isEmpty() && !QFile::exists(path) && !m_model.isPlayback())
        emit pictureWanted(entry->uid());
}

} // namespace session::ui
