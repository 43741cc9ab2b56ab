/*
 * Builds the shared browser's bar and page and wires them to the tour in both directions. Typed or
 * picked addresses, Reload and Blank go through TWebTour::OpenSharedPage, and the tour's navigate,
 * showAddress and historyChanged signals drive the page and the address box. Once the lazy view
 * makes its engine, connectPage forwards its load start and finish to the tour. Buttons are looked
 * up again by object name, so the names given to addButton must match those lookups.
 */
#include "webtour/ui/SharedBrowser.h"

#include "webtour/ui/LazyWebView.h"
#include "webtour/ui/SharedWebPage.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace webtour::ui {

namespace {

const QString kBlank = QStringLiteral("about:blank");

} // namespace

TfrmSharedBrowser::TfrmSharedBrowser(TWebTour& tour, QWidget* parent)
    : QWidget(parent), m_tour(tour), m_address(new QComboBox(this)),
      m_page(new TLazyWebView(this, [&tour](QObject* view) { return new TSharedWebPage(tour, view); })) {
    setObjectName(QStringLiteral("frmSharedBrowser"));
    setWindowTitle(tr("Shared Web Browser"));
    // Editable before the buttons are made, so its line edit sits next to it in the focus chain.
    m_address->setEditable(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 3, 4, 3);
    bar->setSpacing(3);
    layout->addLayout(bar);
    layout->addWidget(m_page, 1);

    QToolButton* back = addButton(QStringLiteral("back"), tr("Back"), tr("Go back"));
    QToolButton* forward = addButton(QStringLiteral("forward"), tr("Forward"), tr("Go forward"));
    QToolButton* reload = addButton(QStringLiteral("reload"), tr("Reload"), tr("Open this page again"));
    back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    forward->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    reload->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    for (QToolButton* b : {back, forward, reload})
        bar->addWidget(b);
    m_address->setInsertPolicy(QComboBox::NoInsert);
    m_address->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Room for an address even in a narrow main window.
    m_address->setMinimumWidth(240);
    m_address->setToolTip(tr("Address of the page to show everybody"));
    m_address->setAccessibleName(tr("Address"));
    bar->addWidget(m_address, 1);
    QToolButton* blank = addButton(QStringLiteral("blank"), tr("Blank"), tr("An empty page"));
    QToolButton* favourites =
        addButton(QStringLiteral("favourites"), tr("Favourites"), tr("Bookmark this page in the web links"));
    bar->addWidget(blank);
    bar->addWidget(favourites);
    // Tab follows the bar from left to right, then enters the page; a page keeps Tab to itself, so Ctrl+L or F6
    // leads back to the address box, as in a desktop browser.
    QWidget* order[] = {back, forward, reload, m_address, blank, favourites};
    // Each step links a widget to the next one, from back to favourites.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    auto* toAddress = new QAction(tr("Go to the address box"), this);
    toAddress->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_L), QKeySequence(Qt::Key_F6)});
    toAddress->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(toAddress);
    connect(toAddress, &QAction::triggered, this, [this] {
        // A participant's address box is disabled: the first command of the bar takes the focus instead.
        QWidget* target = m_address->isEnabled() ? static_cast<QWidget*>(m_address) : button(QStringLiteral("back"));
        target->setFocus(Qt::ShortcutFocusReason);
    });

    connect(back, &QToolButton::clicked, this, [this] {
        if (view())
            view()->back();
    });
    connect(forward, &QToolButton::clicked, this, [this] {
        if (view())
            view()->forward();
    });
    // Reloading navigates again, so a leader's reload reaches everybody too.
    connect(reload, &QToolButton::clicked, this, [this] { openTyped(m_address->currentText()); });
    connect(blank, &QToolButton::clicked, this,
            [this] { m_tour.OpenSharedPage(kBlank, m_tour.tdm().ownUserId(), kBlank); });
    connect(favourites, &QToolButton::clicked, this, [this] {
        const QWebEngineView* v = view();
        // A view not yet made counts as blank, so v is only dereferenced when it exists.
        const bool blankPage = !v || v->url().isEmpty() || v->url() == QUrl(kBlank);
        emit favouritesRequested(blankPage ? QString() : v->url().toString(), blankPage ? QString() : v->title());
    });
    connect(m_address->lineEdit(), &QLineEdit::returnPressed, this, [this] { openTyped(m_address->currentText()); });
    // Picking from the drop-down list opens that entry's own text rather than the edit text.
    connect(m_address, &QComboBox::activated, this, [this](int index) { openTyped(m_address->itemText(index)); });

    // Addresses go through the lazy view, so one sent before the first show is kept and loaded
    // when the engine exists.
    connect(&m_tour, &TWebTour::navigate, m_page, &TLazyWebView::load);
    connect(&m_tour, &TWebTour::showAddress, m_address, &QComboBox::setEditText);
    connect(&m_tour, &TWebTour::historyChanged, this, &TfrmSharedBrowser::fillHistory);
    connect(m_page, &TLazyWebView::viewCreated, this, &TfrmSharedBrowser::connectPage);
}

QToolButton* TfrmSharedBrowser::addButton(const QString& name, const QString& caption, const QString& hint) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    return b;
}

QToolButton* TfrmSharedBrowser::button(const QString& objectName) const {
    return findChild<QToolButton*>(objectName);
}

QWebEngineView* TfrmSharedBrowser::view() const {
    return m_page->view();
}

void TfrmSharedBrowser::showEvent(QShowEvent* event) {
    // Runs on every show, not only the first, so the tour resets leadership and the controls are
    // set again each time the view returns.
    m_tour.browserShown();
    // Only a moderator's account leads: the address box and the library buttons are theirs.
    const bool lead = m_tour.mayLead();
    m_address->setEnabled(lead);
    // These lookups depend on the object names given in the constructor.
    button(QStringLiteral("blank"))->setEnabled(lead);
    button(QStringLiteral("favourites"))->setEnabled(lead);
    QWidget::showEvent(event);
}

void TfrmSharedBrowser::openTyped(const QString& text) {
    // Blank or space-only input is ignored. The trimmed text is the address, and the text as typed
    // is passed as the title.
    if (!text.trimmed().isEmpty())
        m_tour.OpenSharedPage(text.trimmed(), m_tour.tdm().ownUserId(), text);
}

void TfrmSharedBrowser::fillHistory() {
    // The shown text is saved before clear() and put back after the list is refilled from the
    // tour's history, so the address in the box survives the refill.
    const QString shown = m_address->currentText();
    m_address->clear();
    m_address->addItems(m_tour.history());
    m_address->setEditText(shown);
}

void TfrmSharedBrowser::connectPage(QWebEngineView* view) {
    view->setAccessibleName(tr("Shared web page"));
    // loadFinished's success flag becomes pageLoaded's argument unchanged.
    connect(view, &QWebEngineView::loadStarted, &m_tour, &TWebTour::pageLoadStarted);
    connect(view, &QWebEngineView::loadFinished, &m_tour, &TWebTour::pageLoaded);
}

} // namespace webtour::ui
