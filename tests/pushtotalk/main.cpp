#include <QCoreApplication>

#include <gtest/gtest.h>

// The hub, the portal's D-Bus calls and the key reports run through the event loop.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
