#include "webtour/ui/SharedBrowser.h"

#include "webtour/ui/LazyWebView.h"
#include "webtour/ui/SharedWebPage.h"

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
    setWindowTitle(QStringLiteral("Shared Web Browser"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 3, 4, 3);
    bar->setSpacing(3);
    layout->addLayout(bar);
    layout->addWidget(m_page, 1);

    QToolButton* back = addButton(QStringLiteral("back"), QStringLiteral("Back"), QStringLiteral("Go back"));
    QToolButton* forward =
        addButton(QStringLiteral("forward"), QStringLiteral("Forward"), QStringLiteral("Go forward"));
    QToolButton* reload =
        addButton(QStringLiteral("reload"), QStringLiteral("Reload"), QStringLiteral("Open this page again"));
    back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    forward->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    reload->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    for (QToolButton* b : {back, forward, reload})
        bar->addWidget(b);
    m_address->setEditable(true);
    m_address->setInsertPolicy(QComboBox::NoInsert);
    m_address->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_address->setToolTip(QStringLiteral("Address of the page to show everybody"));
    bar->addWidget(m_address, 1);
    QToolButton* blank = addButton(QStringLiteral("blank"), QStringLiteral("Blank"), QStringLiteral("An empty page"));
    QToolButton* favourites = addButton(QStringLiteral("favourites"), QStringLiteral("Favourites"),
                                        QStringLiteral("Bookmark this page in the web links"));
    bar->addWidget(blank);
    bar->addWidget(favourites);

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
        const bool blankPage = !v || v->url().isEmpty() || v->url() == QUrl(kBlank);
        emit favouritesRequested(blankPage ? QString() : v->url().toString(), blankPage ? QString() : v->title());
    });
    connect(m_address->lineEdit(), &QLineEdit::returnPressed, this, [this] { openTyped(m_address->currentText()); });
    connect(m_address, &QComboBox::activated, this, [this](int index) { openTyped(m_address->itemText(index)); });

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
    m_tour.browserShown();
    // Only a moderator's account leads: the address box and the library buttons are theirs.
    const bool lead = m_tour.mayLead();
    m_address->setEnabled(lead);
    button(QStringLiteral("blank"))->setEnabled(lead);
    button(QStringLiteral("favourites"))->setEnabled(lead);
    QWidget::showEvent(event);
}

void TfrmSharedBrowser::openTyped(const QString& text) {
    if (!text.trimmed().isEmpty())
        m_tour.OpenSharedPage(text.trimmed(), m_tour.tdm().ownUserId(), text);
}

void TfrmSharedBrowser::fillHistory() {
    const QString shown = m_address->currentText();
    m_address->clear();
    m_address->addItems(m_tour.history());
    m_address->setEditText(shown);
}

void TfrmSharedBrowser::connectPage(QWebEngineView* view) {
    connect(view, &QWebEngineView::loadStarted, &m_tour, &TWebTour::pageLoadStarted);
    connect(view, &QWebEngineView::loadFinished, &m_tour, &TWebTour::pageLoaded);
}

} // namespace webtour::ui
