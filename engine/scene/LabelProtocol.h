#pragma once

#include <string>

namespace engine {

// What every label answers: the text it shows (the test driver's scene dump reads it through this).
class LabelProtocol {
public:
    virtual ~LabelProtocol() = default;
    virtual void setString(const std::string& text) = 0;
    virtual const std::string& getString() const = 0;
};

} // namespace engine
