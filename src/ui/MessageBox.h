#pragma once
// The one dialog every question and notice uses: titled with the application title, an icon for its kind,
// the word-wrapped text at most half the screen wide, buttons in a fixed order, centred on the screen.

#include "protocol/UserPrompt.h"

#include <QDialog>

class QDialogButtonBox;

namespace ui {

class TMessageBox : public QDialog {
    Q_OBJECT
public:
    TMessageBox(const QString& text, protocol::BoxKind kind, unsigned buttons, QWidget* parent = nullptr);

    /// Shows the box modally and returns the button pressed (the Escape answer when closed).
    protocol::Button run();
    /// Shows the box modal to the application and returns at once; finished() tells when it is closed.
    void showCentred();

    /// OK, else Yes, else Retry; NoButton when none is offered.
    static protocol::Button defaultButton(unsigned buttons);
    /// Cancel, else No, else OK; NoButton when none is offered (Escape then does nothing).
    static protocol::Button escapeButton(unsigned buttons);
    static QString caption(protocol::Button button);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void centre();

    protocol::Button m_result = protocol::NoButton;
    protocol::Button m_escape = protocol::NoButton;
};

/// A core's text in the user's language. Cores mark the texts they hand to windows with
/// QT_TRANSLATE_NOOP("Messages", ...); a text put together from pieces, or one not marked, shows as it is.
QString translatedMessage(const QString& text);

/// OK and Cancel at the foot of a dialog (accept and reject), captioned in the user's language as the box's are.
QDialogButtonBox* okCancelButtons(QDialog* dialog);

/// Convenience for windows: shows a box and returns the button. A caption replaces the application title.
protocol::Button messageBox(const QString& text, protocol::BoxKind kind, unsigned buttons, QWidget* parent = nullptr,
                            const QString& caption = {});

} // namespace ui
