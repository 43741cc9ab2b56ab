#pragma once
// A user prompt for a hub that nobody watches (an export, fuzz targets): every box takes the first button it
// offers, every window is cancelled, nothing shows.

#include "protocol/UserPrompt.h"

namespace protocol {

class SilentPrompt : public UserPrompt {
public:
    Button messageBox(const QString&, BoxKind, unsigned buttons) override {
        for (unsigned bit = 1; bit && bit <= Help; bit <<= 1)
            if (buttons & bit)
                return static_cast<Button>(bit);
        return OK;
    }
    void showProgress(const QString&) override {}
    void hideProgress() override {}
    void openUrl(const QString&) override {}
    void showConnectionSettings(bool) override {}
    std::optional<LoginFormResult> runLoginForm(const LoginFormResult&, bool, const std::function<void(bool)>&,
                                                const QString&,
                                                const std::function<QString(const QString&)>&) override {
        return std::nullopt;
    }
    std::optional<RecommendedSettings> runConnectionCheck(const CheckTarget&) override { return std::nullopt; }
    int runRoomList(const RoomListContent&) override { return 0; }
};

} // namespace protocol
