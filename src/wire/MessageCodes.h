/*
 * Keeps every main-connection message code in one X-macro table, AULORA_MESSAGES, which takes a
 * macro X and calls it once per row with the id, the numeric code, a display name, a direction and
 * an owning subsystem. Each consumer defines its own X, expands the table and undefines X again;
 * the Msg enum below is one such expansion. The Dir enum gives the values of the direction column,
 * and code() turns a Msg back into the 16-bit number that travels in MessageHeader::command.
 * Several rows share a display name, such as "msgLegacyText" for 4 and 5 or "msgPush" for 30 and
 * 32, while their ids differ by the appended code, so the enum stays free of duplicate names.
 * Because each row states its number outright, rows can be read in any order, but a row's number
 * must not be changed once peers use it.
 */
#pragma once
// Every message code of the main connection, written once: the client and the room server both take their codes
// from this list, and the enum, the names and the directions come from it. Append only: the numbers are the wire
// protocol.

#include <cstdint>

namespace wire {

/// Who sends a code, seen from the client.
enum class Dir : std::uint8_t {
    // The zero value; no row of the table uses it, so a value-initialised Dir reads as None and
    // never matches a real row. The enumerators after it take 1 to 4 in their written order, so
    // inserting a new one in the middle renumbers the rest.
    None = 0,
    // Examples in the table are msgKeepAlive (57), msgTimeZone (114) and msgConnectionSpeed (154),
    // as well as the video requests 106 and 109 to 112.
    ClientToServer, ///< sent by the client only; never handled on arrival
    // Examples are msgRoomUpdate (1), msgJoined (12), msgLeft (13), msgPing (100), the video
    // notices 107 and 108, and ShareState (149), which answers ShareStateRequest (148), a
    // ClientToServer row.
    ServerToClient, ///< handled on arrival
    Both,           ///< sent and handled (requests answered with the same code, relayed events)
    // The table marks 17, 19, 101, 102, 113 and 120 this way. Such codes still need a row so that
    // the enum and the names cover them and a reader can tell them apart from unknown codes.
    Ignored,        ///< may arrive but is consumed without effect
};

// X(id, code, "name", direction, owner). Rows that cover several codes carry the code in the id. The owner names
// the client subsystem that handles the code (protocol/MessageCatalogue.h); the server ignores it.
#define AULORA_MESSAGES(X)                                                                                             \
    X(msgRoomUpdate, 1, "msgRoomUpdate", ServerToClient, Protocol)                                                     \
    X(msgParticipantList, 2, "msgParticipantList", Both, Session)                                                      \
    X(msgLegacyText4, 4, "msgLegacyText", ServerToClient, Chat)                                                        \
    X(msgLegacyText5, 5, "msgLegacyText", ServerToClient, Chat)                                                        \
    X(msgMicTake, 6, "msgMicTake", Both, Session)                                                                      \
    X(msgMicRelease, 7, "msgMicRelease", Both, Session)                                                                \
    X(msgJoined, 12, "msgJoined", ServerToClient, Session)                                                             \
    X(msgLeft, 13, "msgLeft", ServerToClient, Session)                                                                 \
    X(msgRequest, 15, "msgRequest", Both, Session)                                                                     \
    X(msgUploadLibraryFile, 16, "msgUploadLibraryFile", ClientToServer, Documents)                                     \
    X(msgUploadDone, 17, "msgUploadDone", Ignored, Documents)                                                          \
    X(msgDocumentList, 18, "msgDocumentList", Both, Documents)                                                         \
    X(msgDownload, 19, "msgDownload", Ignored, Documents)                                                              \
    X(msgWebLinkList, 24, "msgWebLinkList", Both, Documents)                                                           \
    X(msgWebLinkAdd, 25, "msgWebLinkAdd", Both, Documents)                                                             \
    X(msgPush30, 30, "msgPush", Both, Documents)                                                                       \
    X(msgPush32, 32, "msgPush", Both, Documents)                                                                       \
    X(msgDuplicateLogin, 33, "msgDuplicateLogin", ServerToClient, Session)                                             \
    X(msgClearMotions, 36, "msgClearMotions", Both, Session)                                                           \
    X(msgClearNotes, 37, "msgClearNotes", Both, Chat)                                                                  \
    X(msgDelete38, 38, "msgDelete", Both, Documents)                                                                   \
    X(msgDelete40, 40, "msgDelete", Both, Documents)                                                                   \
    X(msgMicGive, 41, "msgMicGive", Both, Session)                                                                     \
    X(msgBoardGive, 42, "msgBoardGive", Both, Session)                                                                 \
    X(msgMicDeprive, 43, "msgMicDeprive", Both, Session)                                                               \
    X(msgBoardDeprive, 44, "msgBoardDeprive", Both, Session)                                                           \
    X(msgPresentationList, 49, "msgPresentationList", Both, Documents)                                                 \
    X(msgUploadPresentation50, 50, "msgUploadPresentation", ClientToServer, Documents)                                 \
    X(msgUploadPresentation51, 51, "msgUploadPresentation", ClientToServer, Documents)                                 \
    X(msgAcknowledge, 55, "msgAcknowledge", Both, Session)                                                             \
    X(BoardPointer, 56, "BoardPointer", Both, Whiteboard)                                                              \
    X(msgKeepAlive, 57, "msgKeepAlive", ClientToServer, Protocol)                                                      \
    X(msgDelete58, 58, "msgDelete", Both, Documents)                                                                   \
    X(msgKick, 60, "msgKick", Both, Session)                                                                           \
    X(msgPoll, 63, "msgPoll", Both, Polls)                                                                             \
    X(msgStepOut, 64, "msgStepOut", Both, Session)                                                                     \
    X(msgTourClosed, 65, "msgTourClosed", Both, Documents)                                                             \
    X(msgExamAnswer, 66, "msgExamAnswer", Both, Polls)                                                                 \
    X(msgRoomList, 74, "msgRoomList", Both, Protocol)                                                                  \
    X(msgRoomEnter, 75, "msgRoomEnter", Both, Protocol)                                                                \
    X(msgBoardList, 79, "msgBoardList", Both, Whiteboard)                                                              \
    X(BoardMarkup, 80, "BoardMarkup", Both, Whiteboard)                                                                \
    X(BoardSync, 81, "BoardSync", Both, Whiteboard)                                                                    \
    X(ShowBoard, 82, "ShowBoard", Both, Whiteboard)                                                                    \
    X(msgStartupInfo, 92, "msgStartupInfo", ClientToServer, Protocol)                                                  \
    X(msgRecorder96, 96, "msgRecorder", Both, Recording)                                                               \
    X(msgRecorder97, 97, "msgRecorder", Both, Recording)                                                               \
    X(msgRecorder98, 98, "msgRecorder", Both, Recording)                                                               \
    X(msgSetRole, 99, "msgSetRole", Both, Session)                                                                     \
    X(msgPing, 100, "msgPing", ServerToClient, Protocol)                                                               \
    X(msgIgnored101, 101, "msgIgnored101", Ignored, Protocol)                                                          \
    X(msgIgnored102, 102, "msgIgnored102", Ignored, Protocol)                                                          \
    X(msgVideo106, 106, "msgVideo", ClientToServer, Video)                                                             \
    X(msgVideoNotice107, 107, "msgVideoNotice", ServerToClient, Video)                                                 \
    X(msgVideoNotice108, 108, "msgVideoNotice", ServerToClient, Video)                                                 \
    X(msgVideo109, 109, "msgVideo", ClientToServer, Video)                                                             \
    X(msgVideo110, 110, "msgVideo", ClientToServer, Video)                                                             \
    X(msgVideo111, 111, "msgVideo", ClientToServer, Video)                                                             \
    X(msgVideo112, 112, "msgVideo", ClientToServer, Video)                                                             \
    X(msgClientHello, 113, "msgClientHello", Ignored, Protocol)                                                        \
    X(msgTimeZone, 114, "msgTimeZone", ClientToServer, Protocol)                                                       \
    X(msgStatusList, 115, "msgStatusList", Both, Session)                                                              \
    X(msgMotion, 117, "msgMotion", Both, Session)                                                                      \
    X(msgViewSwitch, 118, "msgViewSwitch", Both, Session)                                                              \
    X(msgViewQuery, 119, "msgViewQuery", Both, Session)                                                                \
    X(msgIgnored120, 120, "msgIgnored120", Ignored, Protocol)                                                          \
    X(msgBrowserQuery, 121, "msgBrowserQuery", Both, Documents)                                                        \
    X(msgRemoteAudio, 122, "msgRemoteAudio", Both, Audio)                                                              \
    X(msgAudioSettings124, 124, "msgAudioSettings", Both, Audio)                                                       \
    X(msgAudioSettings125, 125, "msgAudioSettings", Both, Audio)                                                       \
    X(msgChatPermQuery, 128, "msgChatPermQuery", Both, Chat)                                                           \
    X(msgChatPermSet, 129, "msgChatPermSet", Both, Chat)                                                               \
    X(msgText, 130, "msgText", Both, Chat)                                                                             \
    X(msgPrivateText, 131, "msgPrivateText", Both, Chat)                                                               \
    X(msgBreakout133, 133, "msgBreakout", Both, Polls)                                                                 \
    X(msgBreakout134, 134, "msgBreakout", Both, Polls)                                                                 \
    X(msgBreakout135, 135, "msgBreakout", Both, Polls)                                                                 \
    X(msgBreakout136, 136, "msgBreakout", Both, Polls)                                                                 \
    X(msgBreakout137, 137, "msgBreakout", Both, Polls)                                                                 \
    X(msgNotesSwitchSet, 138, "msgNotesSwitchSet", Both, Chat)                                                         \
    X(msgNotesSwitchQuery, 139, "msgNotesSwitchQuery", Both, Chat)                                                     \
    X(msgBreakoutQuery, 140, "msgBreakoutQuery", Both, Polls)                                                          \
    X(StartShare, 141, "StartShare", Both, AppShare)                                                                   \
    X(StopShare, 142, "StopShare", Both, AppShare)                                                                     \
    X(ScreenFrame, 144, "ScreenFrame", Both, AppShare)                                                                 \
    X(ControlGrant, 145, "ControlGrant", Both, AppShare)                                                               \
    X(RemoteInput, 147, "RemoteInput", Both, AppShare)                                                                 \
    X(ShareStateRequest, 148, "ShareStateRequest", ClientToServer, AppShare)                                           \
    X(ShareState, 149, "ShareState", ServerToClient, AppShare)                                                         \
    X(msgShareJoin, 150, "msgShareJoin", Both, AppShare)                                                               \
    X(msgTyping, 151, "msgTyping", Both, Chat)                                                                         \
    X(msgServiceRecord, 152, "msgServiceRecord", Both, Protocol)                                                       \
    X(msgJoinedWithStatus, 153, "msgJoinedWithStatus", ServerToClient, Session)                                        \
    X(msgConnectionSpeed, 154, "msgConnectionSpeed", ClientToServer, Protocol)                                         \
    X(NewBoard, 156, "NewBoard", Both, Whiteboard)                                                                     \
    X(RemoveBoards, 157, "RemoveBoards", Both, Whiteboard)                                                             \
    X(PaintObjectUpdate, 158, "PaintObjectUpdate", Both, Whiteboard)                                                   \
    X(BoardState, 159, "BoardState", Both, Whiteboard)                                                                 \
    X(msgSlide, 160, "msgSlide", Both, Documents)                                                                      \
    X(ReorderObject, 161, "ReorderObject", Both, Whiteboard)                                                           \
    X(msgChatHistory, 162, "msgChatHistory", Both, Chat)                                                               \
    X(msgChatClear, 163, "msgChatClear", Both, Chat)

// The underlying type is uint16_t so that every enumerator fits the 16-bit command field of the
// frame header. The values have gaps (for example 3 and 8 to 11 are absent), so a command read
// from the wire and cast to Msg is well defined thanks to the fixed underlying type but may match
// no enumerator; a switch over Msg needs a default branch for such values.
enum class Msg : std::uint16_t {
// Uses only the first two columns and drops the name, direction and owner. The direction column
// holds bare Dir enumerator names and the owner column bare identifiers, so any other expander has
// to qualify them itself (for example by writing Dir::dir), because Dir is a scoped enum. The
// #undef after the expansion keeps this helper name from leaking to includers.
#define AULORA_ENUM(id, code, name, dir, owner) id = code,
    // Each row becomes one enumerator followed by a comma. For example, X(msgRoomUpdate, 1, ...)
    // expands to msgRoomUpdate = 1, and the trailing comma after the last row, msgChatClear = 163,
    // is allowed in an enumerator list. Two rows with the same id fail to compile. Two rows with
    // the same code compile without complaint and give two enumerators with equal values, so each
    // new row needs a number that is not already in use.
    AULORA_MESSAGES(AULORA_ENUM)
#undef AULORA_ENUM
};

/// Highest code the dispatchers of both programs look at; anything above is consumed and ignored.
inline constexpr std::uint16_t kMaxMessageCode = 163;

// Turns a Msg into the 16-bit number compared with MessageHeader::command; for example,
// code(Msg::msgPing) yields 100. Because the function is constexpr, it can be used in case labels
// and constant expressions.
constexpr std::uint16_t code(Msg m) {
    return static_cast<std::uint16_t>(m);
}

} // namespace wire
