#pragma once

#include "game/online/RaceDialogLayer.h"

#include <functional>

namespace game {

// The world race's resubmit dialog, on the result screen whose race report failed (child 1007): retry
// runs resend (the result screen rebuilds the report and sends it again) and closes the dialog, cancel
// only closes it. A resend that fails again brings a new dialog, as often as it fails.
class CommitSocreVSLayer : public RaceDialogLayer {
public:
    static CommitSocreVSLayer* create(std::function<void()> resend);

protected:
    CommitSocreVSLayer() = default;
    void onOk() override;
    void onCancel() override;

private:
    std::function<void()> fResend;
};

} // namespace game
