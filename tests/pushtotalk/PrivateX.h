#pragma once
// An X server of a test's own (Xvfb), so keys it holds down never reach another test's windows.

#include <QProcess>
#include <QString>

class PrivateX {
public:
    /// Starts Xvfb on a free display; ok() tells whether it answers.
    PrivateX();
    ~PrivateX();
    bool ok() const { return !m_display.isEmpty(); }
    /// ":N"
    const QString& display() const { return m_display; }

private:
    QProcess m_xvfb;
    QString m_display;
};

/// Presses (true) or releases a key of the display through XTest, as a keyboard would.
class FakeKeyboard {
public:
    explicit FakeKeyboard(const QString& display);
    ~FakeKeyboard();
    bool ok() const { return m_display != nullptr; }
    void key(unsigned long keysym, bool down);

private:
    struct _XDisplay* m_display = nullptr;
};
