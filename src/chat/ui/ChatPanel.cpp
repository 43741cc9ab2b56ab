/*
 * Builds the chat panel around a TChat: one TChatView per chat page in a stack so only the current
 * page shows, a header label with the send-to button, and a TChatComposer whose send and typing
 * signals go to TChat. Page selections returned by TChat pass through applySelection, which
 * switches the stack, sets the header and drops that page's unread count. Lines added to pages not
 * shown are counted in m_unread and shown on the send-to button and menu. The chat menus are built
 * once in buildActions and shared by every view's context menu through fillChatMenu.
 */
#include "chat/ui/ChatPanel.h"

#include "chat/Chat.h"
#include "chat/EmoticonPictures.h"
#include "chat/Emoticons.h"
#include "chat/ui/ChatComposer.h"
#include "chat/ui/ChatView.h"
#include "chat/ui/ChatWindow.h"
#include "ui/FileDialogs.h"

#include <QActionGroup>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace chat::ui {
namespace {

struct FontSizeItem {
    const char* text;
    int points;
};
// Labels are only marked for translation here and translated with tr when the menu is built; the
// point values are compared with the pages' font size to pick the checked entry.
constexpr FontSizeItem kFontSizes[] = {{QT_TRANSLATE_NOOP("chat::ui::TChatPanel", "Small"), 7},
                                       {QT_TRANSLATE_NOOP("chat::ui::TChatPanel", "Normal"), 8},
                                       {QT_TRANSLATE_NOOP("chat::ui::TChatPanel", "Large"), 10},
                                       {QT_TRANSLATE_NOOP("chat::ui::TChatPanel", "Larger"), 12},
                                       {QT_TRANSLATE_NOOP("chat::ui::TChatPanel", "Extra Large"), 14}};

struct PermissionItem {
    const char* text;
    int mode;
};
// Each entry's mode is the value passed to setChatPermission and the key in m_permissionActions.
constexpr PermissionItem kPermissions[] = {
    {QT_TRANSLATE_NOOP("chat::ui::TChatPanel", "Allow chat messages (both private and public)"), 0},
    {QT_TRANSLATE_NOOP("chat::ui::TChatPanel", "Allow only public messages (Private ones are blocked)"), 1},
    {QT_TRANSLATE_NOOP("chat::ui::TChatPanel", "Disable chat messages"), 3}};

} // namespace

TChatPanel::TChatPanel(TChat& chat, QWidget* parent)
    : QWidget(parent), m_chat(chat), m_header(new QLabel(tr("Public Messages"), this)), m_sendTo(new QToolButton(this)),
      m_sendToMenu(new QMenu(this)), m_close(new QToolButton(this)), m_stack(new QStackedWidget(this)),
      m_composer(new TChatComposer(this)) {
    auto* headerRow = new QHBoxLayout;
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->addWidget(m_header, 1);
    headerRow->addWidget(m_sendTo);
    headerRow->addWidget(m_close);
    QFont bold = m_header->font();
    bold.setBold(true);
    m_header->setFont(bold);
    m_header->setContentsMargins(4, 2, 4, 2);
    m_sendTo->setPopupMode(QToolButton::InstantPopup);
    m_sendTo->setArrowType(Qt::DownArrow);
    m_sendTo->setToolTip(tr("Send To"));
    m_sendTo->setAccessibleName(tr("Send To"));
    m_sendTo->setMenu(m_sendToMenu);
    m_close->setText(QStringLiteral("\u00D7"));
    m_close->setAutoRaise(true);
    m_close->setToolTip(tr("Show text messages in a separate window"));
    m_close->setAccessibleName(m_close->toolTip());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addLayout(headerRow);
    layout->addWidget(m_stack, 1);
    layout->addWidget(m_composer);

    buildActions();
    // Pages that already exist get their views now; later ones arrive through pageCreated.
    for (std::int32_t key : m_chat.pages().pageKeys())
        addView(key, m_chat.pages().findPage(key));
    connect(&m_chat.pages(), &TChatPages::pageCreated, this, &TChatPanel::addView);
    // lineAdded feeds the unread counts for pages other than the shown one.
    connect(&m_chat.pages(), &TChatPages::lineAdded, this, &TChatPanel::countUnread);
    m_sendTo->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The menu is rebuilt every time it opens, so participants and unread counts are current.
    connect(m_sendToMenu, &QMenu::aboutToShow, this, &TChatPanel::rebuildSendToMenu);
    connect(m_close, &QToolButton::clicked, this, &TChatPanel::openSeparateWindow);
    connect(m_composer, &TChatComposer::typingChanged, this, [this](bool on) { m_chat.editorTextChanged(on); });
    // The editor is cleared only when sendChatText reports the line went out, so a refused message
    // stays editable.
    connect(m_composer, &TChatComposer::sendRequested, this, [this](const QString& text) {
        if (m_chat.sendChatText(text))
            m_composer->clearEditor();
    });
}

void TChatPanel::buildActions() {
    m_fontMenu = new QMenu(tr("Font Size"), this);
    // A QActionGroup is exclusive by default, so checking one size unchecks the others; if the
    // pages' size matches no entry, none starts checked.
    m_fontGroup = new QActionGroup(this);
    for (const auto& item : kFontSizes) {
        QAction* a = m_fontMenu->addAction(tr(item.text));
        a->setCheckable(true);
        a->setChecked(item.points == m_chat.pages().fontSize());
        m_fontGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, points = item.points] { m_chat.setFontSize(points); });
    }
    m_showTiming = new QAction(tr("Show Timing"), this);
    m_showTiming->setCheckable(true);
    m_showTiming->setChecked(m_chat.pages().showTiming());
    connect(m_showTiming, &QAction::triggered, this, [this] {
        m_chat.toggleShowTiming();
        // The check is reset from the pages' state after toggling rather than left to the action's
        // own toggle.
        m_showTiming->setChecked(m_chat.pages().showTiming());
    });

    m_smileyMenu = new QMenu(tr("Insert smilies"), this);
    // Its items are the codes typed into a message, the same in every language.
    m_smileyMenu->setObjectName(QStringLiteral("smileyMenu"));
    // Each smiley's picture is rendered at the panel's device pixel ratio once, when the menu is
    // built.
    const QStringList& smileys = smileyMenuTexts();
    for (int i = 0; i < smileys.size(); ++i) {
        // A menu reads "&" as the mark of a shortcut letter; the smiley's own "&" is doubled to be shown.
        QAction* a = m_smileyMenu->addAction(QIcon(QPixmap::fromImage(emoticonPicture(i, devicePixelRatioF()))),
                                             QString(smileys[i]).replace(u'&', QStringLiteral("&&")));
        // The lambda keeps the unescaped text, so the composer receives the smiley code itself
        // rather than the doubled "&".
        connect(a, &QAction::triggered, this, [this, text = smileys[i]] { m_composer->insertSmileyAndSend(text); });
    }

    m_permissionMenu = new QMenu(tr("Chat Permissions"), this);
    for (const auto& item : kPermissions) {
        QAction* a = m_permissionMenu->addAction(tr(item.text));
        a->setCheckable(true);
        m_permissionActions[item.mode] = a;
        connect(a, &QAction::triggered, this, [this, mode = item.mode] {
            m_chat.setChatPermission(mode);
            // The checks follow the server's reply, not the click.
            checkPermission(m_chat.chatPermission());
        });
    }

    m_clear = new QAction(tr("Clear the Text Messages"), this);
    connect(m_clear, &QAction::triggered, this, [this] {
        // Without a message box set through setAsk the clear command does nothing.
        if (m_ask)
            m_chat.clearCommand(m_ask);
    });
    m_save = new QAction(tr("Save the Text Messages"), this);
    connect(m_save, &QAction::triggered, this, &TChatPanel::saveChatDialog);
    m_separateWindow = new QAction(tr("Show text messages in a separate window"), this);
    connect(m_separateWindow, &QAction::triggered, this, &TChatPanel::openSeparateWindow);
    m_toggleMultiLine = new QAction(tr("Toggle multi-line editor"), this);
    connect(m_toggleMultiLine, &QAction::triggered, m_composer, &TChatComposer::toggleMultiLine);
}

void TChatPanel::fillChatMenu(QMenu& menu) {
    menu.addMenu(m_fontMenu);
    menu.addAction(m_showTiming);
    menu.addMenu(m_smileyMenu);
    menu.addAction(m_toggleMultiLine);
    // The permission submenu is offered only to moderators.
    if (m_chat.isModerator())
        menu.addMenu(m_permissionMenu);
    menu.addSeparator();
    menu.addAction(m_clear);
    menu.addAction(m_save);
    // The separate-window item is disabled while the panel is already in that window.
    m_separateWindow->setEnabled(!inSeparateWindow());
    menu.addAction(m_separateWindow);
    // The main window's extras always come last, after the chat items.
    if (m_menuExtras)
        m_menuExtras(menu);
}

void TChatPanel::rebuildSendToMenu() {
    // Old actions go first so repeated openings do not pile up entries.
    m_sendToMenu->clear();
    // A page with unread lines shows their count, in bold.
    auto add = [this](const QString& text, std::int32_t key) {
        const int unread = unreadLines(key);
        QAction* a = m_sendToMenu->addAction(unread > 0 ? QStringLiteral("%1 (%2)").arg(text).arg(unread) : text);
        if (unread > 0) {
            QFont bold = a->font();
            bold.setBold(true);
            a->setFont(bold);
        }
        return a;
    };
    // The public entry is always first, with its unread count taken from kPublicPage.
    connect(add(tr("Public Messages"), kPublicPage), &QAction::triggered, this,
            [this] { applySelection(m_chat.selectPublic()); });
    m_sendToMenu->addSeparator();
    for (const SendToEntry& entry : m_chat.sendToMenu())
        connect(add(entry.text, entry.id), &QAction::triggered, this, [this, id = entry.id] {
            // selectPrivate can return nothing, in which case the shown page stays as it is.
            if (const auto selection = m_chat.selectPrivate(id))
                applySelection(*selection);
        });
}

int TChatPanel::unreadLines(std::int32_t key) const {
    const auto it = m_unread.find(key);
    // Pages never counted report zero.
    return it == m_unread.end() ? 0 : it->second;
}

void TChatPanel::countUnread(std::int32_t key) {
    const TChatView* shown = currentView();
    // A line on the page being shown is already seen and is not counted; with no current view
    // every line counts.
    if (shown && shown == view(key))
        return;
    // For example two lines arriving on page 5 while the public page is shown make m_unread[5] 2,
    // the button read "2" in bold and that menu entry read "text (2)" in bold.
    ++m_unread[key];
    showUnreadMarks();
}

void TChatPanel::showUnreadMarks() {
    int total = 0;
    // The button shows the total over all pages; at zero it loses its text and bold and gets the
    // plain tooltip back.
    for (const auto& [key, count] : m_unread)
        total += count;
    m_sendTo->setText(total > 0 ? QString::number(total) : QString());
    QFont font = m_sendTo->font();
    font.setBold(total > 0);
    m_sendTo->setFont(font);
    m_sendTo->setToolTip(total > 0 ? tr("Send To (%1 unread on other pages)").arg(total) : tr("Send To"));
}

void TChatPanel::addView(std::int32_t key, QTextDocument* document) {
    // A page that already has a view is ignored, so a key met both in pageKeys and through
    // pageCreated gets one view.
    if (m_views.count(key))
        return;
    auto* view = new TChatView(document, m_stack);
    // Every view's context menu is filled by fillChatMenu, so all pages share the same actions.
    view->setMenuHook([this](QMenu& menu) { fillChatMenu(menu); });
    // The documents belong to the pages; a view must not outlive its document holding on to it.
    connect(&m_chat.pages(), &TChatPages::closing, view, [view] { view->setDocument(nullptr); });
    m_stack->addWidget(view);
    m_views[key] = view;
}

TChatView* TChatPanel::view(std::int32_t key) const {
    const auto it = m_views.find(key);
    return it == m_views.end() ? nullptr : it->second;
}

TChatView* TChatPanel::currentView() const {
    // qobject_cast gives nullptr when the stack is empty or its current widget is not a view.
    return qobject_cast<TChatView*>(m_stack->currentWidget());
}

QAction* TChatPanel::permissionAction(int mode) const {
    const auto it = m_permissionActions.find(mode);
    return it == m_permissionActions.end() ? nullptr : it->second;
}

void TChatPanel::showChatPage(int kind, std::int32_t id) {
    if (const auto selection = m_chat.showChatPage(kind, id))
        applySelection(*selection);
}

void TChatPanel::applySelection(const PageSelection& selection) {
    TChatView* v = view(selection.key);
    // A selection for a page without a view is ignored, scroll included.
    if (!v)
        return;
    // Without bringForward the shown page stays and only the target view scrolls to its end.
    if (selection.bringForward) {
        m_stack->setCurrentWidget(v);
        setHeader(selection.header, false);
        // erase returns how many entries went, so the marks are redrawn only when the page had a
        // count.
        if (m_unread.erase(selection.key))
            showUnreadMarks();
    }
    v->scrollToEnd();
}

void TChatPanel::applyChatPermission(int mode) {
    const auto look = presentChatPermission(mode, m_chat.isModerator());
    // A mode presentChatPermission does not recognise leaves the panel as it is.
    if (!look)
        return;
    // The public page comes forward before the header is set, since applySelection writes its own
    // header.
    applySelection(m_chat.selectPublic());
    setHeader(look->header, look->headerRed);
    m_composer->setVisible(look->composerVisible);
    m_sendTo->setVisible(look->sendToVisible);
    checkPermission(mode);
}

void TChatPanel::checkPermission(int mode) {
    const auto look = presentChatPermission(mode, m_chat.isModerator());
    // Only the entry matching checkedMode is checked; with no look all are unchecked.
    for (auto& [itemMode, action] : m_permissionActions)
        action->setChecked(look && itemMode == look->checkedMode);
}

void TChatPanel::setHeader(const QString& text, bool red) {
    m_header->setText(text);
    // The panel's palette is the base, so a header set without red loses an earlier red.
    QPalette p = palette();
    if (red)
        p.setColor(QPalette::WindowText, QColor(0xFF, 0, 0));
    m_header->setPalette(p);
}

void TChatPanel::openSeparateWindow() {
    // Only one separate window is opened at a time.
    if (inSeparateWindow())
        return;
    m_window = new TfrmChatWindow(this);
    // The flag is cleared when the window closes, so the menu item is enabled again.
    connect(m_window, &TfrmChatWindow::closed, this, [this] {
        m_inSeparateWindow = false;
        emit separateWindowChanged(false);
    });
    m_window->open();
    m_inSeparateWindow = true;
    emit separateWindowChanged(true);
}

bool TChatPanel::inSeparateWindow() const {
    return m_inSeparateWindow;
}

void TChatPanel::saveChatDialog() {
    const QString path = QFileDialog::getSaveFileName(
        this, tr("Save public text messages"), ::ui::inStartFolder(proposedChatFileName(QDateTime::currentDateTime())),
        tr("Rich Text Format (*.rtf)"));
    // A cancelled dialog returns an empty path and nothing is saved.
    if (!path.isEmpty())
        m_chat.saveChat(path);
}

} // namespace chat::ui
