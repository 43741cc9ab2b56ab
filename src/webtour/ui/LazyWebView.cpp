/*
 * Delays making the web engine view until the widget is first shown. Before that, load() only
 * remembers the address. The first showEvent builds the view with the optional page maker,
 * announces it and loads the remembered address.
 */
#include "webtour/ui/LazyWebView.h"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <unistd.h>

namespace webtour::ui {

void prepareWebEngine() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Only a process with effective user id 0 gets the flag.
    if (geteuid() != 0)
        return;
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // The flag is appended to any flags already set, and only once.
    if (!flags.contains("--no-sandbox"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --no-sandbox").trimmed());
}

TLazyWebView::TLazyWebView(QWidget* parent, std::function<QWebEnginePage*(QObject*)> makePage)
    : QWidget(parent), m_makePage(std::move(makePage)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void TLazyWebView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_view)
        return;
    m_view = new QWebEngineView(this);
    if (m_makePage)
        m_view->setPage(m_makePage(m_view));
    // Failed loads show the engine's readable error page rather than a blank one.
    m_view->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, true);
    layout()->addWidget(m_view);
    // Emitted before the pending load, so handlers connected to the view's load signals also see
    // that first load.
    emit viewCreated(m_view);
    if (!m_pending.isEmpty())
        m_view->load(std::exchange(m_pending, QUrl()));
}

void TLazyWebView::load(const QUrl& url) {
    if (m_view)
        m_view->load(url);
    else
        m_pending = url;
}

QUrl TLazyWebView::url() const {
    return m_view ? m_view->url() : m_pending;
}

} // namespace webtour::ui
