/*
 * Runs the current test again in a child process of this same program on the xcb platform,
 * filtered to just that test by its suite and name. The parent passes only if the child exits
 * normally with code 0 within a minute; the child's combined output is attached to any failure.
 */
#include "support/X11Rerun.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

void rerunCurrentTestUnderX11() {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "no X server: DISPLAY is unset (source scripts/services.sh to run this test)";
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The X11 plugin's D-Bus link leaks a buffer at exit; the leak check belongs to the offscreen run.
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    child.setProcessEnvironment(env);
    // Merged channels make the output read below include the child's error stream too.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2")
                     .arg(QString::fromLatin1(test->test_suite_name()), QString::fromLatin1(test->name()))});
    // If the child is still running after 60 seconds, the wait fails and this assertion ends the
    // function.
    ASSERT_TRUE(child.waitForFinished(60000)) << "the X11 run did not finish";
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
}
