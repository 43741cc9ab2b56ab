/*
 * Builds the modal dialog used for questions and notices from a text, a kind and a bit set of
 * protocol buttons. The constructor lays out an icon, the wrapped text and one push button per
 * offered bit. Each button stores its value in m_result and accepts. Escape and the close button
 * go through reject(), which answers with the escape button or leaves the box open. run() centres
 * the box and blocks until it closes, while showCentred() returns at once. messageBox() wraps
 * run() with an optional title.
 */
#include "ui/MessageBox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace ui {
namespace {

using protocol::Button;

// Fixes the left-to-right order of the buttons, whatever the bit values of the buttons are.
constexpr Button kOrder[] = {protocol::Yes,     protocol::No,       protocol::OK,     protocol::Cancel,
                             protocol::Abort,   protocol::Retry,    protocol::Ignore, protocol::All,
                             protocol::NoToAll, protocol::YesToAll, protocol::Help,   protocol::CheckConnection};
constexpr QSize kMinimumClient(375, 180);

// SP_CustomBase serves as the no-icon answer for Custom; the constructor then adds no icon label.
QStyle::StandardPixmap iconFor(protocol::BoxKind kind) {
    switch (kind) {
    case protocol::BoxKind::Warning:
        return QStyle::SP_MessageBoxWarning;
    case protocol::BoxKind::Error:
        return QStyle::SP_MessageBoxCritical;
    case protocol::BoxKind::Information:
        return QStyle::SP_MessageBoxInformation;
    case protocol::BoxKind::Confirmation:
        return QStyle::SP_MessageBoxQuestion;
    case protocol::BoxKind::Custom:
        break;
    }
    return QStyle::SP_CustomBase;
}

// Returns the first choice whose bit is set, in the order given. For Yes|No|Cancel, the default is
// Yes and the escape answer is Cancel.
Button firstOf(unsigned buttons, std::initializer_list<Button> choices) {
    for (Button b : choices)
        if (buttons & b)
            return b;
    return protocol::NoButton;
}

} // namespace

QString translatedMessage(const QString& text) {
    // Looks the text up in the "Messages" context. With no translation, Qt returns the text
    // unchanged.
    return QCoreApplication::translate("Messages", text.toUtf8().constData());
}

QDialogButtonBox* okCancelButtons(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    // Qt's own captions would need Qt's translations, which the program does not ship.
    buttons->button(QDialogButtonBox::Ok)->setText(TMessageBox::tr("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(TMessageBox::tr("Cancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

TMessageBox::TMessageBox(const QString& text, protocol::BoxKind kind, unsigned buttons, QWidget* parent)
    : QDialog(parent), m_escape(escapeButton(buttons)) {
    setWindowTitle(QApplication::applicationName());
    setModal(true);
    setMinimumSize(kMinimumClient);

    // The lookup uses the text as given. CRLF is folded to LF only afterwards, so the translation
    // key still matches.
    auto* label = new QLabel(translatedMessage(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    const QScreen* screen = parent ? parent->screen() : QApplication::primaryScreen();
    // Caps the text at half the available screen width, for example 960 on a 1920-wide screen. The
    // cap is 640 when no screen is found.
    label->setMaximumWidth(screen ? screen->availableGeometry().width() / 2 : 640);

    auto* row = new QHBoxLayout;
    const auto icon = iconFor(kind);
    if (icon != QStyle::SP_CustomBase) {
        auto* iconLabel = new QLabel;
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
        iconLabel->setPixmap(style()->standardIcon(icon).pixmap(size, size));
        iconLabel->setAlignment(Qt::AlignTop);
        row->addWidget(iconLabel);
    }
    row->addWidget(label, 1);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    const Button def = defaultButton(buttons);
    for (Button b : kOrder) {
        if (!(buttons & b))
            continue;
        // The English caption names the button whatever the language shows.
        auto* push = new QPushButton(tr(caption(b).toLatin1().constData()));
        // The English caption serves as the object name, so a button can be found whatever
        // language it shows.
        push->setObjectName(caption(b));
        push->setDefault(b == def);
        // Only the default button gets both flags, so Enter presses it and no other button takes
        // over as it gains focus.
        push->setAutoDefault(b == def);
        // Capturing b lets the one handler shape serve every button. run() returns the value it
        // stores.
        connect(push, &QPushButton::clicked, this, [this, b] {
            m_result = b;
            accept();
        });
        buttonRow->addWidget(push);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row, 1);
    layout->addLayout(buttonRow);
}

void TMessageBox::centre() {
    // Sizing comes first, so the centring uses the final size. The box is centred on the primary
    // screen, not over its parent.
    adjustSize();
    const QScreen* screen = QApplication::primaryScreen();
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
}

Button TMessageBox::run() {
    centre();
    exec();
    return m_result;
}

void TMessageBox::showCentred() {
    centre();
    show();
}

Button TMessageBox::defaultButton(unsigned buttons) {
    return firstOf(buttons, {protocol::OK, protocol::Yes, protocol::Retry});
}

Button TMessageBox::escapeButton(unsigned buttons) {
    return firstOf(buttons, {protocol::Cancel, protocol::No, protocol::OK});
}

QString TMessageBox::caption(Button button) {
    switch (button) {
    case protocol::Yes:
        return QStringLiteral(QT_TR_NOOP("&Yes"));
    case protocol::No:
        return QStringLiteral(QT_TR_NOOP("&No"));
    case protocol::OK:
        return QStringLiteral(QT_TR_NOOP("OK"));
    case protocol::Cancel:
        return QStringLiteral(QT_TR_NOOP("Cancel"));
    case protocol::Abort:
        return QStringLiteral(QT_TR_NOOP("&Abort"));
    case protocol::Retry:
        return QStringLiteral(QT_TR_NOOP("&Retry"));
    case protocol::Ignore:
        return QStringLiteral(QT_TR_NOOP("&Ignore"));
    case protocol::All:
        return QStringLiteral(QT_TR_NOOP("&All"));
    case protocol::NoToAll:
        return QStringLiteral(QT_TR_NOOP("N&o to All"));
    case protocol::YesToAll:
        return QStringLiteral(QT_TR_NOOP("Yes to &All"));
    case protocol::Help:
        return QStringLiteral(QT_TR_NOOP("&Help"));
    case protocol::CheckConnection:
        return QStringLiteral(QT_TR_NOOP("&Check Connection"));
    default:
        return {};
    }
}

void TMessageBox::keyPressEvent(QKeyEvent* event) {
    // Escape goes to reject() directly, so it follows the same escape-button rule as the close
    // button.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TMessageBox::reject() {
    // Escape and the close button answer with the escape button; without one the box stays.
    if (m_escape == protocol::NoButton)
        return;
    m_result = m_escape;
    QDialog::reject();
}

Button messageBox(const QString& text, protocol::BoxKind kind, unsigned buttons, QWidget* parent,
                  const QString& caption) {
    TMessageBox box(text, kind, buttons, parent);
    // An empty caption keeps the application name set by the constructor.
    if (!caption.isEmpty())
        box.setWindowTitle(translatedMessage(caption));
    return box.run();
}

} // namespace ui
