/*
 * Runs the settings tests through the shared widget test runner.
 */
#include "support/WidgetTestMain.h"

int main(int argc, char** argv) {
    return testing_support::runWidgetTests(argc, argv);
}
