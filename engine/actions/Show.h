#pragma once

#include "engine/actions/ActionInstant.h"

namespace engine {

// Makes the node visible.
class Show : public ActionInstant {
public:
    static Show* create();

private:
    Show() = default;
    void execute() override;
};

} // namespace engine
