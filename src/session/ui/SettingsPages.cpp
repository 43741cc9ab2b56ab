/*
 * Builds the settings dialog's pages on a shared frame: a bold heading, a sunken rule, an optional
 * subheading and a body layout that each derived page fills in its constructor. showForm copies a
 * page's slice of TSettingsForm into its controls, and readForm writes the controls back, so the
 * two must touch the same fields. Combo boxes store their current index, so the order of their
 * items is what a stored value means. The polls page keeps nothing in the form; it removes
 * favourites at once through the callback it was given.
 */
#include "session/ui/SettingsPages.h"

#include "ui/BuddyLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace session::ui {

namespace {

// Bold label at the widget's own font size plus `grow` points, in plain text so a heading is never
// read as markup. With a 9 pt font and grow 3 the label is 12 pt; with grow 0 it is only bolded.
QLabel* headingLabel(const QString& text, qreal grow, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() + grow);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The object name is taken as Latin-1 and is what tests look the edit up by.
QLineEdit* lineEdit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

} // namespace

// m_body is created without a parent and becomes owned by the outer layout once it is added below.
// The closing stretch keeps the controls at the top when the dialog is taller than the page.
TSettingsPage::TSettingsPage(const QString& heading, const QString& subheading, QWidget* parent)
    : QWidget(parent), m_body(new QVBoxLayout) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    auto* title = headingLabel(heading, 3, this);
    title->setObjectName(QStringLiteral("heading"));
    layout->addWidget(title);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    layout->addWidget(rule);
    // With an empty subheading no label is made, and the body follows the rule directly.
    if (!subheading.isEmpty())
        layout->addWidget(headingLabel(subheading, 0, this));
    m_body->setSpacing(8);
    layout->addLayout(m_body);
    layout->addStretch(1);
}

// Checks append to the body in call order, so the order of a page's addCheck calls, including
// those in member initializers, is the order on screen.
QCheckBox* TSettingsPage::addCheck(const QString& caption, const char* name) {
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(QString::fromLatin1(name));
    m_body->addWidget(box);
    return box;
}

// Every control is a child of the page, so Qt deletes them with it.
TConnectionPage::TConnectionPage(QWidget* parent)
    : TSettingsPage(tr(" Connection Settings"), tr("Proxy Server Settings for Connecting to Live Sessions"), parent),
      m_type(new QComboBox(this)), m_host(lineEdit("proxyHost", this)), m_port(new QSpinBox(this)),
      m_authentication(new QCheckBox(tr("Does your Proxy require extra authentication?"), this)),
      m_user(lineEdit("proxyUserName", this)), m_password(lineEdit("proxyPassword", this)) {
    m_type->setObjectName(QStringLiteral("proxyType"));
    // The stored proxyType is this list's index, with 0 as the direct connection; the items must
    // keep this order or stored values change meaning.
    m_type->addItems({tr("No Proxy Server (Direct connection)"), QStringLiteral("SOCKS4"), QStringLiteral("SOCKS4A"),
                      QStringLiteral("SOCKS5"), QStringLiteral("HTTPS")});
    m_port->setObjectName(QStringLiteral("proxyPort"));
    // setValue clamps anything outside 0..65535, so readForm never returns a port beyond that
    // range.
    m_port->setRange(0, 65535);
    m_authentication->setObjectName(QStringLiteral("proxyAuthentication"));
    m_password->setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout;
    form->addRow(tr("Proxy Type:"), m_type);
    form->addRow(tr("Proxy Address:"), m_host);
    form->addRow(tr("Port:"), m_port);
    form->addRow(m_authentication);
    form->addRow(tr("Username:"), m_user);
    form->addRow(tr("Password:"), m_password);
    body()->addLayout(form);
    // Either change can switch fields on or off, so both refresh.
    connect(m_type, &QComboBox::currentIndexChanged, this, &TConnectionPage::refreshEnabled);
    connect(m_authentication, &QCheckBox::toggled, this, &TConnectionPage::refreshEnabled);
}

void TConnectionPage::showForm(const TSettingsForm& f) {
    m_type->setCurrentIndex(f.proxyType);
    m_host->setText(f.proxyHost);
    m_port->setValue(f.proxyPort);
    m_authentication->setChecked(f.proxyAuthentication);
    m_user->setText(f.proxyUserName);
    m_password->setText(f.proxyPassword);
    // Called explicitly because setCurrentIndex and setChecked emit nothing when the value is
    // unchanged, which would leave the enabled state from before.
    refreshEnabled();
}

void TConnectionPage::readForm(TSettingsForm& f) const {
    f.proxyType = m_type->currentIndex();
    f.proxyHost = m_host->text();
    f.proxyPort = m_port->value();
    f.proxyAuthentication = m_authentication->isChecked();
    f.proxyUserName = m_user->text();
    f.proxyPassword = m_password->text();
}

// Reads the live controls into a fresh form, so proxyFieldsEnabled decides from what is on screen
// now, not from the last stored form.
void TConnectionPage::refreshEnabled() {
    TSettingsForm f;
    readForm(f);
    const ProxyFieldsEnabled enabled = proxyFieldsEnabled(f);
    for (QWidget* w : std::initializer_list<QWidget*>{m_host, m_port, m_authentication})
        w->setEnabled(enabled.server);
    m_user->setEnabled(enabled.credentials);
    m_password->setEnabled(enabled.credentials);
}

TAlertsPage::TAlertsPage(QWidget* parent) : TSettingsPage(tr(" Alerts and Notifications"), {}, parent) {
    // Each row ties a caption and object name to a bool member of TSettingsForm, so showForm and
    // readForm are each one loop over m_boxes.
    struct Row {
        const char* caption;
        const char* name;
        bool TSettingsForm::*field;
    };
    // The captions are only marked for extraction here; tr translates them when the boxes are
    // made.
    static const Row kRows[] = {
        {QT_TRANSLATE_NOOP("session::ui::TAlertsPage", "Beep when a user enters the session"), "beepOnUserConnect",
         &TSettingsForm::beepOnUserConnect},
        {QT_TRANSLATE_NOOP("session::ui::TAlertsPage", "Beep when a user leaves the session"), "beepOnUserDisconnect",
         &TSettingsForm::beepOnUserDisconnect},
        {QT_TRANSLATE_NOOP("session::ui::TAlertsPage", "Hide enter/exit notifications from chat"), "hideSystemMessages",
         &TSettingsForm::hideSystemMessages},
        {QT_TRANSLATE_NOOP("session::ui::TAlertsPage", "Beep on new text chat messages"), "beepOnNewMessage",
         &TSettingsForm::beepOnNewMessage},
        {QT_TRANSLATE_NOOP("session::ui::TAlertsPage", "Beep on users' motions and activities"), "beepOnUserMotions",
         &TSettingsForm::beepOnUserMotions},
        {QT_TRANSLATE_NOOP("session::ui::TAlertsPage", "Roll out the session notes"), "rollOutNotes",
         &TSettingsForm::rollOutNotes},
        {QT_TRANSLATE_NOOP("session::ui::TAlertsPage",
                           "Roll out the text chat messages when chat window is not visible"),
         "rollOutChat", &TSettingsForm::rollOutChat},
        {QT_TRANSLATE_NOOP("session::ui::TAlertsPage", "Block the pop up windows in guided web tours"), "blockPopups",
         &TSettingsForm::blockPopups},
        {QT_TRANSLATE_NOOP("session::ui::TAlertsPage",
                           "Show '(Me)' next to my name in the attendees list (Requires reconnection)"),
         "showMe", &TSettingsForm::showMe},
        {QT_TRANSLATE_NOOP("session::ui::TAlertsPage", "Show tips on startup"), "showTips", &TSettingsForm::showTips},
        {QT_TRANSLATE_NOOP("session::ui::TAlertsPage", "Bring to front on activity"), "bringToFront",
         &TSettingsForm::bringToFront},
    };
    // m_boxes keeps kRows order, so back() is the bring-to-front box only while it stays the last
    // row.
    for (const Row& row : kRows)
        m_boxes.emplace_back(addCheck(tr(row.caption), row.name), row.field);
    // Kept for the stored value; the window flashes its task-bar entry instead.
    m_boxes.back().first->setVisible(false);
}

void TAlertsPage::showForm(const TSettingsForm& f) {
    for (const auto& [box, field] : m_boxes)
        box->setChecked(f.*field);
}

// A hidden box still writes back, so its stored value survives even though the user cannot change
// it.
void TAlertsPage::readForm(TSettingsForm& f) const {
    for (const auto& [box, field] : m_boxes)
        f.*field = box->isChecked();
}

// m_reminder is added to the body during initialization, before the spacing and the name row
// below, so it shows first.
TRecorderPage::TRecorderPage(QWidget* parent)
    : TSettingsPage(tr(" Session Recorder (Moderators Only)"), {}, parent),
      m_reminder(
          addCheck(tr("Show a reminder to start a recording each time I enter the session."), "recordingReminder")),
      m_name(lineEdit("recorderName", this)) {
    body()->addSpacing(6);
    body()->addWidget(::ui::buddyLabel(tr("Session Recorder Robot Name (Leave blank to use default)"), m_name, this));
    body()->addWidget(m_name);
    auto* about = new QLabel(tr("The session recorder is a robot that enters the session as a "
                                "participant of its own and records everything the room sees and "
                                "hears. The name above is the name the participants see in their "
                                "lists while it records."),
                             this);
    about->setWordWrap(true);
    body()->addSpacing(6);
    body()->addWidget(about);
}

void TRecorderPage::showForm(const TSettingsForm& f) {
    m_reminder->setChecked(f.recordingReminder);
    m_name->setText(f.recorderName);
}

void TRecorderPage::readForm(TSettingsForm& f) const {
    f.recordingReminder = m_reminder->isChecked();
    f.recorderName = m_name->text();
}

TWhiteboardPage::TWhiteboardPage(QWidget* parent)
    : TSettingsPage(tr(" Whiteboard Settings"), {}, parent),
      m_smooth(addCheck(tr("Use Smooth Handwriting"), "smoothHandwriting")),
      m_aero(
          addCheck(tr("Turn Off the Windows 7 / Vista Aero Effect to improve handwriting performance"), "turnOffAero")),
      m_compression(new QComboBox(this)) {
    m_compression->setObjectName(QStringLiteral("imageCompression"));
    // The stored imageCompression is this index: 0 for the first item, 1 for JPG, 2 for PNG.
    m_compression->addItems({tr("Inteligent (Default)"), tr("Use JPG Compression"), tr("Use PNG Compression")});
    auto* form = new QFormLayout;
    form->addRow(tr("Image Objects Compression"), m_compression);
    body()->addSpacing(6);
    body()->addLayout(form);
}

void TWhiteboardPage::showForm(const TSettingsForm& f) {
    m_smooth->setChecked(f.smoothHandwriting);
    m_aero->setChecked(f.turnOffAero);
    m_compression->setCurrentIndex(f.imageCompression);
}

void TWhiteboardPage::readForm(TSettingsForm& f) const {
    f.smoothHandwriting = m_smooth->isChecked();
    f.turnOffAero = m_aero->isChecked();
    f.imageCompression = m_compression->currentIndex();
}

// The list only mirrors storage; each deletion also goes through m_remove.
TPollsPage::TPollsPage(std::function<void(const QString&)> remove, QWidget* parent)
    : TSettingsPage(tr(" Favorite Polls (Moderators Only)"), {}, parent), m_remove(std::move(remove)),
      m_list(new QListWidget(this)), m_delete(new QPushButton(tr("Delete"), this)),
      m_deleteAll(new QPushButton(tr("Delete All"), this)) {
    m_list->setObjectName(QStringLiteral("favouritePolls"));
    m_list->setAccessibleName(tr("Favorite Polls"));
    m_delete->setObjectName(QStringLiteral("deletePoll"));
    m_deleteAll->setObjectName(QStringLiteral("deleteAllPolls"));
    body()->addWidget(m_list, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_delete);
    buttons->addWidget(m_deleteAll);
    body()->addLayout(buttons);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &TPollsPage::refreshButtons);
    // Only the first selected item is deleted, found by its current row.
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (const auto selected = m_list->selectedItems(); !selected.isEmpty())
            deleteRow(m_list->row(selected.first()));
    });
    connect(m_deleteAll, &QPushButton::clicked, this, [this] {
        // Deleting row 0 until the list is empty calls m_remove once per question, top to bottom.
        while (m_list->count() > 0)
            deleteRow(0);
    });
}

// Replacing the list drops any selection, so the buttons are refreshed.
void TPollsPage::setPolls(const QStringList& questions) {
    m_list->clear();
    m_list->addItems(questions);
    refreshButtons();
}

// An out-of-range row does nothing. The text is read before the item is deleted, and storage is
// told only after the list has lost it.
void TPollsPage::deleteRow(int row) {
    if (row < 0 || row >= m_list->count())
        return;
    const QString question = m_list->item(row)->text();
    delete m_list->takeItem(row);
    m_remove(question);
    refreshButtons();
}

// Delete needs a selection; Delete All needs at least one row.
void TPollsPage::refreshButtons() {
    m_delete->setEnabled(!m_list->selectedItems().isEmpty());
    m_deleteAll->setEnabled(m_list->count() > 0);
}

} // namespace session::ui
