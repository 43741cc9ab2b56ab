#include "app/Application.h"
#include "support/WidgetTestMain.h"

// The program's own application object, with its guard around every event handler.
int main(int argc, char** argv) {
    return testing_support::runWidgetTests<app::TAuloraApplication>(argc, argv);
}
