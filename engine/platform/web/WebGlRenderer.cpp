/*
 * Draws textured quads with WebGL 1, on the page's canvas or into an offscreen texture, gathering
 * neighbours that share a texture and blend mode into one draw call. Between beginFrame and
 * endFrame, drawQuad fills vertices_, and flush sends them when the texture, blend mode or clip
 * changes, when the batch is full or when the frame ends. Renderers share one Context, whose bound
 * field tells which of them the GL state is set for. GL objects are remembered with the context's
 * generation, so that those made before a context loss are recognised and made anew. Large
 * textures can be copied in steps ahead of their first draw.
 */
#include "engine/platform/web/WebGlRenderer.h"

#include "engine/base/Log.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/NotificationCenter.h"

#include <GLES2/gl2.h>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <emscripten/html5.h>

namespace engine {

namespace {

// The vertex buffer takes the engine's vertices as they are.
static_assert(sizeof(Vertex) == 20 && offsetof(Vertex, u) == 8 && offsetof(Vertex, color) == 16);

// WebGL 1 draws with 16-bit indices: at most 65536 vertices a draw.
constexpr int kMostQuads = 16384;

// Fixed attribute slots, tied to the shader's names before linking, so that the vertex layout can
// be set without asking the program for locations.
enum Attribute : GLuint { kPosition = 0, kTexCoord = 1, kColor = 2 };

constexpr const char* kVertexShader = R"(
attribute vec2 position;
attribute vec2 texCoord;
attribute vec4 color;
uniform vec2 scale;
varying vec2 vTexCoord;
varying vec4 vColor;
void main() {
    gl_Position = vec4(position * scale + vec2(-1.0, 1.0), 0.0, 1.0);
    vTexCoord = texCoord;
    vColor = color;
})";

// Texture coordinates in half floats would miss texels of a large page on phones.
constexpr const char* kFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D picture;
varying vec2 vTexCoord;
varying vec4 vColor;
void main() {
    gl_FragColor = texture2D(picture, vTexCoord) * vColor;
})";

// Compiles one shader and gives its id, or 0 after logging the driver's message, cut to fit 512
// bytes with its end mark.
GLuint compile(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint done = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &done);
    if (done == GL_FALSE) {
        char message[512] = {};
        glGetShaderInfoLog(shader, sizeof message, nullptr, message);
        ENGINE_LOG("Renderer: shader: %s", message);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Makes an RGBA texture and leaves it bound; null pixels only reserve the storage, for a
// framebuffer or a copy in steps. Gives 0 when GL refuses. The binding it changes does not disturb
// a batch being gathered, as flush binds the batch's own texture.
GLuint newTexture(int width, int height, const void* pixels) {
    // GL keeps errors until they are read: older ones are emptied out first, so that the check
    // below speaks of this texture alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // What SDL's accelerated renderers do with SDL_ScaleModeLinear; clamped, as WebGL 1 needs for pictures
    // whose sides are not powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &id);
        return 0;
    }
    return id;
}

} // namespace

// The page's one WebGL context and what every renderer drawing through it shares.
struct WebGlRenderer::Context {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle = 0;
    std::string selector;
    bool lost = false;
    // Bumped when the context comes back: a GL object made before belongs to nothing.
    unsigned generation = 1;
    GLuint program = 0;
    GLint scaleLocation = -1;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLuint whiteTexture = 0; // what quads without a texture sample, so that one program draws all
    GLint largestTexture = 0;
    // The renderer whose framebuffer, viewport and clip are set; null when none is.
    const WebGlRenderer* bound = nullptr;

    bool makeResources();
    ~Context();
};

// Holds the context weakly: the renderers own it, and it goes with the last of them. Offscreen
// renderers find the canvas's context here.
std::weak_ptr<WebGlRenderer::Context>& WebGlRenderer::canvasContext() {
    static std::weak_ptr<Context> context;
    return context;
}

// Builds every shared GL object and the fixed state. It runs once for a new context and again
// after each restore, when the ids held here belong to the lost one and are simply overwritten.
bool WebGlRenderer::Context::makeResources() {
    const GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (vertex == 0 || fragment == 0) return false;
    program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Slots given here take effect at the link, so these calls must come before it.
    glBindAttribLocation(program, kPosition, "position");
    glBindAttribLocation(program, kTexCoord, "texCoord");
    glBindAttribLocation(program, kColor, "color");
    glLinkProgram(program);
    // The program keeps attached shaders alive; deleting them now only lets them go together with
    // it.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_FALSE) {
        ENGINE_LOG("Renderer: the shaders do not link");
        return false;
    }
    // One program, one vertex buffer and one index buffer for everything: set up once, never rebound.
    glUseProgram(program);
    // The sampler reads texture unit 0, GL's default active unit, which this code never changes.
    glUniform1i(glGetUniformLocation(program, "picture"), 0);
    scaleLocation = glGetUniformLocation(program, "scale");

    // Each quad's four vertices become two triangles through six indices: quad 1 gets 4, 5, 6 and
    // 4, 6, 7. The last quad, 16383, starts at 65532 and ends at 65535, the largest value a
    // GLushort holds. As the pattern never changes, a draw of any size uses the front part of this
    // one buffer.
    std::vector<GLushort> indices(static_cast<std::size_t>(kMostQuads) * 6);
    for (int quad = 0; quad < kMostQuads; ++quad) {
        // Corners come lower left, lower right, upper right, upper left.
        const auto base = static_cast<GLushort>(quad * 4);
        const GLushort corners[6] = {base, static_cast<GLushort>(base + 1), static_cast<GLushort>(base + 2),
                                     base, static_cast<GLushort>(base + 2), static_cast<GLushort>(base + 3)};
        std::copy(std::begin(corners), std::end(corners), indices.begin() + quad * 6);
    }
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)),
                 indices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &vertexBuffer);
    // Must be bound before the attribute pointers are set, since each pointer is an offset into
    // the buffer bound at that moment. It stays bound, so flush can refill it without naming it.
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glEnableVertexAttribArray(kPosition);
    glEnableVertexAttribArray(kTexCoord);
    glEnableVertexAttribArray(kColor);
    const auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, x)));
    glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, u)));
    // GL_TRUE scales the colour bytes to 0..1 for the shader: 255 becomes 1.0 and 51 becomes 0.2.
    glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), at(offsetof(Vertex, color)));

    const std::uint8_t white[4] = {255, 255, 255, 255};
    // White times the vertex colour is the vertex colour itself, which gives plain coloured quads.
    whiteTexture = newTexture(1, 1, white);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largestTexture);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // A new context knows no viewport, scale or clip, so the next bindTarget has to set them all.
    bound = nullptr;
    return whiteTexture != 0;
}

// The callbacks were given this object's bare address, so they are taken off before it goes.
WebGlRenderer::Context::~Context() {
    emscripten_set_webglcontextlost_callback(selector.c_str(), nullptr, EM_FALSE, nullptr);
    emscripten_set_webglcontextrestored_callback(selector.c_str(), nullptr, EM_FALSE, nullptr);
    emscripten_webgl_destroy_context(handle);
}

// The GL texture of one engine texture in the page's context; it goes with the texture's backend data.
class WebGlRenderer::TextureData : public Texture::BackendData {
public:
    ~TextureData() override { drop(); }
    // The whole texture made in context since it was last lost; 0 when there is none.
    GLuint find(const std::shared_ptr<Context>& context) {
        // An id from another context or an earlier generation is forgotten before anyone can draw
        // with it.
        if (!current(context)) drop();
        return complete_ ? id_ : 0;
    }
    // The texture whose copy is under way in context; 0 when there is none.
    GLuint partial(const std::shared_ptr<Context>& context) {
        if (!current(context)) drop();
        return complete_ ? 0 : id_;
    }
    // Takes over id, deleting the texture held before. With complete false, find() keeps answering
    // 0 and partial() gives the id until complete() is called.
    void set(const std::shared_ptr<Context>& context, GLuint id, bool complete) {
        drop();
        owner_ = context;
        generation_ = context->generation;
        id_ = id;
        complete_ = complete;
        rowsDone_ = 0;
    }
    int& rowsDone() { return rowsDone_; }
    void complete() { complete_ = true; }
    void drop() {
        // A texture of a context gone or lost since is no GL object any more.
        const std::shared_ptr<Context> context = owner_.lock();
        // The id is deleted only in the context and generation that made it; otherwise it is just
        // forgotten, since the same number could name a newer object.
        if (id_ != 0 && context && context->generation == generation_) glDeleteTextures(1, &id_);
        id_ = 0;
        complete_ = false;
    }

private:
    // Data that was never set, or whose context is gone, has an empty owner and so never matches a
    // live context.
    bool current(const std::shared_ptr<Context>& context) const {
        return owner_.lock() == context && generation_ == context->generation;
    }

    std::weak_ptr<Context> owner_;
    unsigned generation_ = 0;
    GLuint id_ = 0;
    bool complete_ = false;
    int rowsDone_ = 0;
};

EM_BOOL WebGlRenderer::contextLost(int /*eventType*/, const void* /*reserved*/, void* userData) {
    ENGINE_LOG("Renderer: WebGL context lost");
    static_cast<Context*>(userData)->lost = true;
    return EM_TRUE; // the default action would keep the context from ever coming back
}

// Rebuilds what the loss destroyed: the shared objects here, then the engine's textures. Offscreen
// framebuffers are not touched; each renderer sees the changed generation in its next beginFrame
// and makes its own again.
EM_BOOL WebGlRenderer::contextRestored(int /*eventType*/, const void* /*reserved*/, void* userData) {
    auto* context = static_cast<Context*>(userData);
    ENGINE_LOG("Renderer: WebGL context restored");
    context->lost = false;
    // Raised before anything is rebuilt, so that textures dropped during the reload do not delete
    // ids in the new context.
    ++context->generation;
    emscripten_webgl_make_context_current(context->handle);
    if (!context->makeResources()) {
        ENGINE_LOG("Renderer: cannot draw again after the context came back");
        // Marked lost again, so that renderers go on skipping their frames instead of drawing with
        // half-made resources.
        context->lost = true;
        return EM_TRUE;
    }
    TextureCache::getInstance().reloadAllTextures();
    NotificationCenter::getInstance()->postNotification(Application::kComeToForegroundEvent);
    return EM_TRUE;
}

// Makes the page's context and the renderer that draws on its canvas; nullptr when the browser
// refuses or the shared objects cannot be made. The context is published for offscreen renderers
// only after all of that has worked.
std::unique_ptr<WebGlRenderer> WebGlRenderer::createForCanvas(const std::string& selector, bool keepFrame) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    // An opaque canvas: the page composites it without blending, and black bars stay black.
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_FALSE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE; // SDL's renderers draw quad edges without it
    // Without this the browser may clear the canvas's buffer once it has shown it, so a frame
    // could not be read back later.
    attributes.preserveDrawingBuffer = keepFrame ? EM_TRUE : EM_FALSE;
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    // Quads with 16-bit indices need no extension; asking the browser for each of them costs a start ~15 ms.
    attributes.enableExtensionsByDefault = EM_FALSE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle =
        emscripten_webgl_create_context(selector.c_str(), &attributes);
    if (handle <= 0) {
        ENGINE_LOG("Renderer: no WebGL on %s (%d)", selector.c_str(), static_cast<int>(handle));
        return nullptr;
    }
    auto context = std::make_shared<Context>();
    context->handle = handle;
    context->selector = selector;
    emscripten_webgl_make_context_current(handle);
    // On failure the shared pointer drops the context, and its destructor destroys the WebGL
    // handle.
    if (!context->makeResources()) return nullptr;
    emscripten_set_webglcontextlost_callback(selector.c_str(), context.get(), EM_FALSE, &contextLost);
    emscripten_set_webglcontextrestored_callback(selector.c_str(), context.get(), EM_FALSE, &contextRestored);
    canvasContext() = context;
    ENGINE_LOG("Renderer: WebGL %s", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    // A size of 0 by 0 marks the canvas renderer; its real size is asked from the browser each
    // time.
    return std::unique_ptr<WebGlRenderer>(new WebGlRenderer(std::move(context), 0, 0));
}

// Needs a live canvas context to share and a size above zero; otherwise, or when the framebuffer
// cannot be made, the answer is nullptr. The new renderer becomes a co-owner of the context, which
// then lives on even if the canvas renderer goes first.
std::unique_ptr<OffscreenRenderer> WebGlRenderer::createOffscreen(int width, int height) {
    std::shared_ptr<Context> context = canvasContext().lock();
    if (!context || context->lost || width <= 0 || height <= 0) return nullptr;
    std::unique_ptr<WebGlRenderer> renderer(new WebGlRenderer(std::move(context), width, height));
    if (!renderer->makeFramebuffer()) return nullptr;
    return renderer;
}

void WebGlRenderer::installOffscreen() {
    OffscreenRenderer::setFactory(&WebGlRenderer::createOffscreen);
}

WebGlRenderer::WebGlRenderer(std::shared_ptr<Context> context, int width, int height)
    : context_(std::move(context)), offscreen_(width > 0), width_(width), height_(height) {}

WebGlRenderer::~WebGlRenderer() {
    // A texture left half copied would have no renderer to finish it, so its GL copy is dropped
    // and the next use starts afresh.
    if (uploading_) {
        if (auto* data = dynamic_cast<TextureData*>(uploading_->getBackendData())) {
            if (data->partial(context_) != 0) data->drop();
        }
    }
    dropFramebuffer();
    // A later renderer could be given this same address and would then be taken for the bound one.
    if (context_->bound == this) context_->bound = nullptr;
}

// Makes the texture that an offscreen renderer draws into and the framebuffer around it, replacing
// any earlier pair. Called at creation and again from beginFrame after the context came back.
bool WebGlRenderer::makeFramebuffer() {
    dropFramebuffer();
    if (context_->lost) return false;
    if (width_ > context_->largestTexture || height_ > context_->largestTexture) {
        ENGINE_LOG("Renderer: an offscreen picture of %dx%d is larger than WebGL allows", width_, height_);
        return false;
    }
    framebufferTexture_ = newTexture(width_, height_, nullptr);
    if (framebufferTexture_ == 0) return false;
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, framebufferTexture_, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Framebuffer 0 is bound now, whichever renderer was bound before, so the next draw must bind
    // its target again.
    context_->bound = nullptr;
    // Set before the completeness check, because dropFramebuffer deletes the pair only when this
    // matches the context's generation.
    framebufferGeneration_ = context_->generation;
    if (!complete) {
        ENGINE_LOG("Renderer: an offscreen picture of %dx%d cannot be drawn into", width_, height_);
        dropFramebuffer();
    }
    return complete;
}

void WebGlRenderer::dropFramebuffer() {
    if (framebuffer_ != 0 && framebufferGeneration_ == context_->generation) {
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteTextures(1, &framebufferTexture_);
    }
    framebuffer_ = 0;
    framebufferTexture_ = 0;
}

// The canvas's size is that of the drawing buffer the browser really made, which can be smaller
// than the size asked for.
Size WebGlRenderer::getOutputSize() const {
    if (offscreen_) return {static_cast<float>(width_), static_cast<float>(height_)};
    int width = 0;
    int height = 0;
    emscripten_webgl_get_drawing_buffer_size(context_->handle, &width, &height);
    return {static_cast<float>(width), static_cast<float>(height)};
}

void WebGlRenderer::setCanvasSize(int width, int height) {
    if (!offscreen_) emscripten_set_canvas_element_size(context_->selector.c_str(), width, height);
}

bool WebGlRenderer::isContextLost() const {
    return context_->lost;
}

// Points the shared GL state at this renderer: framebuffer, viewport, scale and clip. Does nothing
// when already bound, so code that changes one of these elsewhere must clear bound. For an 800x600
// frame the scale is 0.0025 and -0.00333; with the shader's offset, pixel (0, 0) lands on (-1, 1)
// and (800, 600) on (1, -1).
void WebGlRenderer::bindTarget() {
    if (context_->bound == this) return;
    glBindFramebuffer(GL_FRAMEBUFFER, offscreen_ ? framebuffer_ : 0);
    glViewport(0, 0, outputWidth_, outputHeight_);
    // Frame pixels (origin upper left, y down) to clip space.
    glUniform2f(context_->scaleLocation, 2.0f / static_cast<float>(std::max(outputWidth_, 1)),
                -2.0f / static_cast<float>(std::max(outputHeight_, 1)));
    applyClip();
    context_->bound = this;
}

// Resets the batch and the clips, then binds and clears the target. With the context lost or no
// framebuffer to be had, drawing_ stays false and the frame's quads are skipped.
void WebGlRenderer::beginFrame() {
    drawCalls_ = 0;
    batchTexture_ = 0;
    batchBlend_ = -1;
    vertices_.clear();
    clips_.clear();
    drawing_ = false;
    if (context_->lost) return;
    if (offscreen_ && (framebuffer_ == 0 || framebufferGeneration_ != context_->generation) &&
        !makeFramebuffer()) {
        return;
    }
    const Size output = getOutputSize();
    outputWidth_ = static_cast<int>(output.width);
    outputHeight_ = static_cast<int>(output.height);
    drawing_ = true;
    // Forces a full bind even if this renderer was the last one used, as the output size may have
    // changed. The clips are empty by now, so the bind also turns the scissor off; glClear obeys
    // it and would otherwise clear only part of the frame.
    context_->bound = nullptr;
    bindTarget();
    glClearColor(static_cast<float>(clearColor_.r) / 255.0f, static_cast<float>(clearColor_.g) / 255.0f,
                 static_cast<float>(clearColor_.b) / 255.0f, static_cast<float>(clearColor_.a) / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Adds a quad to the batch, first sending the batch if this quad cannot join it. Quads are drawn
// in the order they come, so only neighbours are joined: textures A, A, B, A take three draw
// calls.
void WebGlRenderer::drawQuad(Texture* texture, const Vertex (&quad)[4], BlendMode blend) {
    if (!drawing_ || context_->lost) return;
    bool anyVisible = false;
    float minX = quad[0].x, minY = quad[0].y, maxX = quad[0].x, maxY = quad[0].y;
    for (const Vertex& vertex : quad) {
        anyVisible = anyVisible || vertex.color.a != 0;
        minX = std::min(minX, vertex.x);
        maxX = std::max(maxX, vertex.x);
        minY = std::min(minY, vertex.y);
        maxY = std::max(maxY, vertex.y);
    }
    if (!anyVisible) return;
    // Compares the quad's bounding box with the frame. A box that only touches an edge, such as
    // one with maxX 0, covers no pixel and is skipped too, before its texture is looked up or
    // made.
    if (maxX <= 0.0f || maxY <= 0.0f || minX >= static_cast<float>(outputWidth_) ||
        minY >= static_cast<float>(outputHeight_)) {
        return;
    }
    const GLuint id = texture != nullptr ? textureFor(texture) : context_->whiteTexture;
    // A texture that cannot be made costs only its own quads; the batch so far stays as it is.
    if (id == 0) return;
    // The silhouette darkens by the shape only: the same picture as black drawn over, as SDL draws it.
    const int mode = blend == BlendMode::Additive ? 1 : 0;
    // The size limit keeps a draw within the index buffer: at 65536 vertices the batch goes out
    // and this quad starts a new one.
    if (id != batchTexture_ || mode != batchBlend_ ||
        vertices_.size() >= static_cast<std::size_t>(kMostQuads) * 4) {
        flush();
        batchTexture_ = id;
        batchBlend_ = mode;
    }
    for (const Vertex& vertex : quad) {
        vertices_.push_back(vertex);
        if (blend == BlendMode::Silhouette) vertices_.back().color = {0, 0, 0, vertex.color.a};
    }
}

// Sends the gathered quads as one draw call. It binds the target first, because another renderer
// may have drawn since this one last did.
void WebGlRenderer::flush() {
    if (vertices_.empty()) return;
    bindTarget();
    glBindTexture(GL_TEXTURE_2D, batchTexture_);
    if (batchBlend_ == 1) {
        // SDL_BLENDMODE_ADD: the colour times its alpha added, the destination's alpha kept.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    } else {
        // SDL_BLENDMODE_BLEND on straight alpha.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    // Six indices for every four vertices: 3 quads are 12 vertices and 18 indices. The null
    // pointer means the start of the bound index buffer.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(vertices_.size() / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
    ++drawCalls_;
    vertices_.clear();
}

// Sends the last batch and keeps the frame's count of draw calls, since beginFrame sets the
// running one back to 0.
void WebGlRenderer::endFrame() {
    if (drawing_) flush();
    vertices_.clear();
    drawing_ = false;
    lastFrameDrawCalls_ = drawCalls_;
}

void WebGlRenderer::pushClip(const Rect& framePixels) {
    // The quads gathered so far belong under the old clip, so they go out before it changes.
    flush();
    clips_.push_back(ClipRect::covering(framePixels, clips_.empty() ? nullptr : &clips_.back()));
    // When another renderer is bound, the GL clip is left alone; bindTarget applies the top of
    // clips_ at this one's next draw.
    if (drawing_ && context_->bound == this) applyClip();
}

void WebGlRenderer::popClip() {
    // A pop without a matching push is ignored.
    if (clips_.empty()) return;
    flush();
    clips_.pop_back();
    if (drawing_ && context_->bound == this) applyClip();
}

// Sets the scissor from the innermost clip, or turns it off when there is none. In a frame 600
// high, a clip with y 100 and h 50 starts at GL row 600 - 100 - 50 = 450.
void WebGlRenderer::applyClip() const {
    if (clips_.empty()) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const Clip& clip = clips_.back();
    glEnable(GL_SCISSOR_TEST);
    // GL counts rows from the bottom; a clip of no size draws nothing.
    glScissor(clip.x, outputHeight_ - clip.y - clip.h, clip.w, clip.h);
}

// Gives the texture's GL record, making an empty one on first use; the texture owns it.
WebGlRenderer::TextureData& WebGlRenderer::dataFor(Texture* texture) {
    auto* data = dynamic_cast<TextureData*>(texture->getBackendData());
    if (data == nullptr) {
        auto made = std::make_unique<TextureData>();
        data = made.get();
        texture->setBackendData(std::move(made));
    }
    return *data;
}

// Gives a texture's whole GL copy, making it in one go if need be; 0 when there are no pixels, the
// picture is too large or GL refuses. The existing copy is looked for before the image is asked
// for, because the pixels are released once they have been copied.
GLuint WebGlRenderer::textureFor(Texture* texture) {
    // Drawn before its copy was whole: finished now, never shown in part.
    if (uploading_.get() == texture) stepUpload(true);
    if (auto* data = dynamic_cast<TextureData*>(texture->getBackendData())) {
        if (const GLuint made = data->find(context_)) return made;
    }
    // Waits for a decode still under way.
    const Image& image = texture->getImage();
    if (image.isEmpty()) return 0;
    if (image.getWidth() > context_->largestTexture || image.getHeight() > context_->largestTexture) {
        ENGINE_LOG("Renderer: a texture of %dx%d is larger than WebGL allows (%d)", image.getWidth(),
                   image.getHeight(), static_cast<int>(context_->largestTexture));
        return 0;
    }
    const GLuint id = newTexture(image.getWidth(), image.getHeight(), image.getData());
    if (id == 0) {
        ENGINE_LOG("Renderer: cannot make a texture of %dx%d", image.getWidth(), image.getHeight());
        return 0;
    }
    dataFor(texture).set(context_, id, true);
    // WebGL holds the pixels now; a picture from a file can be read again should they be needed.
    texture->releasePixels();
    return id;
}

// Gets a texture's GL copy ready before it is drawn. True means that the copy is whole or under
// way, so a caller still has to run continuePreparing to bring a large one to its end.
bool WebGlRenderer::prepare(Texture* texture) {
    if (texture == nullptr || context_->lost) return false;
    // One picture at a time: one begun earlier is finished first.
    if (uploading_ && uploading_.get() != texture) stepUpload(true);
    auto* data = dynamic_cast<TextureData*>(texture->getBackendData());
    if (data != nullptr && data->find(context_) != 0) return true;
    // A step that fails has dropped the partial copy, and the code below begins a new one.
    if (uploading_.get() == texture && stepUpload(false)) return true;
    const Image& image = texture->getImage();
    if (image.isEmpty()) return false;
    // A picture that fits into one step gains nothing from being split and is copied at once.
    if (image.getDataLength() <= uploadStepBytes_ || image.getWidth() > context_->largestTexture ||
        image.getHeight() > context_->largestTexture) {
        return textureFor(texture) != 0; // logs why it fails
    }
    // Reserves the full size without pixels; the steps then fill it from row 0 on. Until the last
    // row is in, find() does not give this texture out.
    const GLuint id = newTexture(image.getWidth(), image.getHeight(), nullptr);
    if (id == 0) return textureFor(texture) != 0;
    dataFor(texture).set(context_, id, false);
    uploading_ = texture;
    stepUpload(false);
    return true;
}

// Copies one more step. True also for the step that finishes the copy; false once nothing is under
// way or the copy was given up.
bool WebGlRenderer::continuePreparing() {
    return uploading_ && stepUpload(false);
}

// Copies the next rows of the texture under way, or all that are left when whole is true. Needs
// uploading_ to be set; false means the partial copy could not be used any more and is gone.
bool WebGlRenderer::stepUpload(bool whole) {
    RefPtr<Texture> texture = uploading_;
    // Cleared up front, so that every way out leaves no copy under way, except the one below that
    // finds rows still to do.
    uploading_.reset();
    auto* data = dynamic_cast<TextureData*>(texture->getBackendData());
    const GLuint id = data != nullptr ? data->partial(context_) : 0;
    // The pixels are kept until the copy is whole; a texture that has none any more was loaded anew.
    const Image* image = id != 0 && !texture->needsDecode() ? &texture->getImage() : nullptr;
    if (image == nullptr || image->isEmpty()) {
        if (id != 0) data->drop();
        return false;
    }
    int& done = data->rowsDone();
    const int height = image->getHeight();
    const auto rowBytes = static_cast<std::size_t>(image->getWidth()) * 4;
    // Whole rows only, and at least one, so that a row larger than the step still moves on. A
    // picture 1024 wide has rows of 4096 bytes: a step of 1048576 bytes would take 256 of them,
    // and a height of 600 would need steps of 256, 256 and 88 rows.
    const int stepRows = whole ? height : std::max(1, static_cast<int>(uploadStepBytes_ / rowBytes));
    const int rows = std::min(stepRows, height - done);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, done, image->getWidth(), rows, GL_RGBA, GL_UNSIGNED_BYTE,
                    image->getData() + static_cast<std::size_t>(done) * rowBytes);
    done += rows;
    if (done < height) {
        uploading_ = texture;
        return true;
    }
    // From here on find() gives the texture out for drawing, and the pixels have served their
    // purpose.
    data->complete();
    texture->releasePixels();
    return true;
}

// Reads the target back into out with the top row first. Quads still waiting in the batch are not
// part of it, so endFrame has to come before the read.
bool WebGlRenderer::readPixels(Image& out) const {
    if (context_->lost || (offscreen_ && framebuffer_ == 0)) {
        ENGINE_LOG("Renderer: cannot read pixels: %s",
                   context_->lost ? "the WebGL context is lost" : "no picture");
        return false;
    }
    const Size output = getOutputSize();
    const int width = static_cast<int>(output.width);
    const int height = static_cast<int>(output.height);
    if (width <= 0 || height <= 0) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, offscreen_ ? framebuffer_ : 0);
    // Only the framebuffer was set, not the viewport, scale or clip, so no renderer counts as
    // bound after this.
    context_->bound = nullptr;
    const auto rowBytes = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> pixels(rowBytes * static_cast<std::size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (glGetError() != GL_NO_ERROR) {
        ENGINE_LOG("Renderer: cannot read pixels");
        return false;
    }
    // GL's rows go from the bottom up.
    std::vector<std::uint8_t> flipped(pixels.size());
    // In a picture 3 rows high, output row 0 comes from GL row 2, row 1 from row 1 and row 2 from
    // row 0.
    for (int y = 0; y < height; ++y) {
        std::memcpy(flipped.data() + static_cast<std::size_t>(y) * rowBytes,
                    pixels.data() + static_cast<std::size_t>(height - 1 - y) * rowBytes, rowBytes);
    }
    return out.initWithRawData(flipped.data(), width, height);
}

} // namespace engine
