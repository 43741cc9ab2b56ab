#pragma once
// An Xvfb of a test's own, so moving the pointer and covering the screen disturb no other test on the shared X
// server. Skips the test when Xvfb is not installed.

#include <QProcess>
#include <QString>

namespace sharetest {

class PrivateXServer {
public:
    explicit PrivateXServer(int width = 1280, int height = 1024);
    ~PrivateXServer();

    bool ok() const { return !m_display.isEmpty(); }
    /// ":N"
    std::string display() const { return m_display.toStdString(); }

private:
    QProcess m_process;
    QString m_display;
};

} // namespace sharetest
