#pragma once
// TfAuloraMain: the room window.

#include <QMainWindow>

namespace session::ui {

class TfAuloraMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfAuloraMain(QWidget* parent = nullptr);
};

} // namespace session::ui
