/*
 * Sends the recorder's start, pause and stop requests to the room server and turns its answers
 * into the recording flag, the recordingChanged and showStopped signals, and a posted Recording
 * notice. Requests go out through TDM's send. The start and stop answers come back through
 * handlers registered on TDM's dispatcher in the constructor, and only those answers change the
 * flag. noticeText turns a posted notice kind and its status into the text shown to the user.
 */
#include "recording/RecorderControl.h"

#include "protocol/MessageCatalogue.h"
#include "protocol/StatusTexts.h"
#include "wire/RecordingFile.h"
#include "wire/Text.h"

#include <QCoreApplication>

namespace recording {

using protocol::code;
using protocol::Msg;

namespace {

constexpr int kAlreadyRunning = 42;
constexpr int kAlreadyStopped = 45;

} // namespace

TRecorderControl::TRecorderControl(protocol::TDM& tdm) : m_tdm(tdm) {
    auto& d = tdm.dispatcher();
    d.registerHandler(code(Msg::msgRecorder96), [this](const protocol::Message& m) { onStartAnswer(m); });
    d.registerHandler(code(Msg::msgRecorder97), [this](const protocol::Message& m) { onStopAnswer(m); });
    // The answer to a pause carries nothing the client uses.
    d.registerHandler(code(Msg::msgRecorder98), [](const protocol::Message&) {});
}

void TRecorderControl::startRecording() {
    if (m_recording)
        return;
    const protocol::Settings& s = m_tdm.settings();
    wire::RecorderStartRecord start;
    // The settings hold Qt strings; the password and user name go into the start record converted
    // from UTF-8 to CP-1252.
    start.setPassword(wire::utf8ToCp1252(s.RecorderPassword.toStdString()));
    start.setUserName(wire::utf8ToCp1252(s.RecorderUserName.toStdString()));
    m_tdm.send(code(Msg::msgRecorder96), {start.raw()});
}

void TRecorderControl::pauseRecording() {
    // The pause request carries no body and leaves the flag alone; its answer reaches the empty
    // handler registered in the constructor.
    if (m_recording)
        m_tdm.send(code(Msg::msgRecorder98));
}

void TRecorderControl::stopRecording() {
    if (m_recording)
        m_tdm.send(code(Msg::msgRecorder97));
}

void TRecorderControl::onStartAnswer(const protocol::Message& m) {
    const int status = m.header.status;
    // kAlreadyRunning sets the flag too, but the rest of the method still treats it as a refusal:
    // status 42 gives recording true, a NotStarted notice with 42, and showStopped.
    if (status == 0 || status == kAlreadyRunning)
        setRecording(true);
    if (status == 0) {
        notify(TRecorderNotice::Started, 0);
        return;
    }
    notify(TRecorderNotice::NotStarted, status);
    emit showStopped();
}

void TRecorderControl::onStopAnswer(const protocol::Message& m) {
    const int status = m.header.status;
    // kAlreadyStopped clears the flag but still posts Error with its status. Any other non-zero
    // status leaves the flag as it was and posts Error.
    if (status == 0 || status == kAlreadyStopped)
        setRecording(false);
    notify(status == 0 ? TRecorderNotice::Stopped : TRecorderNotice::Error, status);
    // Emitted for every stop answer, whether the stop succeeded or not.
    emit showStopped();
}

void TRecorderControl::setRecording(bool on) {
    // recordingChanged fires only on a real change, so a repeated answer, such as a second 0 after
    // a second start, emits nothing.
    if (on == m_recording)
        return;
    m_recording = on;
    emit recordingChanged(on);
}

void TRecorderControl::notify(TRecorderNotice notice, int status) {
    // The notice kind travels in the first parameter and the server's status in the second.
    m_tdm.post(protocol::WM::Recording, static_cast<int>(notice), status);
}

QString TRecorderControl::noticeText(TRecorderNotice notice, int status) {
    // Looked up for every notice, though only NotStarted and Error use it.
    const QString statusText = protocol::statusMessage(status);
    switch (notice) {
    case TRecorderNotice::Started:
        return QCoreApplication::translate("Messages",
                                           "The Session Recorder is now running. The session is now recorded!");
    case TRecorderNotice::NotStarted:
        return QCoreApplication::translate("Messages",
                                           "The Session recorder is not started! %1\r\nError description is: \r\n%2")
            .arg(status)
            .arg(statusText);
    case TRecorderNotice::Stopped:
        return QCoreApplication::translate(
            "Messages", "The session recorder is now stopped.\r\nThe recording will be available for "
                        "playback/publishing under your web control panel.\r\nIt may take a few minutes up to "
                        "one hour before you are able to play this recording.");
    case TRecorderNotice::Error:
        return statusText;
    }
    // Reached only for a notice value outside the four enumerators.
    return {};
}

} // namespace recording
