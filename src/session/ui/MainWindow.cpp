#include "session/ui/MainWindow.h"

namespace session::ui {

TfAuloraMain::TfAuloraMain(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Aulora Live Virtual Room"));
    resize(1024, 720);
}

} // namespace session::ui
