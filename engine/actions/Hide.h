#pragma once

#include "engine/actions/ActionInstant.h"

namespace engine {

// Makes the node invisible.
class Hide : public ActionInstant {
public:
    static Hide* create();

private:
    Hide() = default;
    void execute() override;
};

} // namespace engine
