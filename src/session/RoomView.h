#pragma once
// TRoomView: which main view the room shows (boards, shared browser, desktop sharing). A moderator switches
// everybody's view with code 118; room entry asks for the current view with code 119.

#include "protocol/TDM.h"

#include <QObject>

namespace session {

class TRoomView : public QObject, public protocol::Subsystem {
    Q_OBJECT
public:
    explicit TRoomView(protocol::TDM& tdm);
    /// The own user chose a view: moderators switch everybody (code 118).
    void chooseView(int view);

signals:
    /// A moderator's switch or the answer to the query: show this view.
    void viewChanged(int view);

private:
    protocol::TDM& m_tdm;
    int m_view = 0; ///< the last view the room asked for
};

} // namespace session
