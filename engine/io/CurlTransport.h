#pragma once

#include "engine/io/HttpTransport.h"

namespace engine {

// The transport of the native platforms: libcurl's easy interface, one blocking transfer at a time.
class CurlTransport final : public HttpTransport {
public:
    CurlTransport();

    bool blocks() const override { return true; }
    void perform(const std::string& url, const Limits& limits, const std::atomic<bool>& stopping,
                 Done done) override;
};

} // namespace engine
