/*
 * Holds the process-wide rasterizer; getInstance() only lends it, so its pointer must not outlive
 * the owner that setInstance() hands back.
 */
#include "engine/render/TextRasterizer.h"

namespace engine {

namespace {
std::unique_ptr<TextRasterizer>& instance() {
    static std::unique_ptr<TextRasterizer> rasterizer;
    return rasterizer;
}
} // namespace

std::unique_ptr<TextRasterizer> TextRasterizer::setInstance(std::unique_ptr<TextRasterizer> rasterizer) {
    std::swap(instance(), rasterizer);
    return rasterizer;
}

TextRasterizer* TextRasterizer::getInstance() {
    return instance().get();
}

} // namespace engine
