/*
 * Carries the program's requests to JavaScript in the page and brings the answers back. Text and
 * numbers are returned by the call itself, while a storage write is answered through a separate
 * call: saveStorage files its callback under a number, the page hands that number to
 * skylarken_storage_saved, and the callback runs there.
 */
#include "web/WebPage.h"

#include <cstdlib>
#include <emscripten.h>
#include <map>
#include <memory>
#include <sstream>

namespace web {

namespace {

EM_JS(char*, pageArguments, (), { return allocateUTF8((Module.skylarkenArguments || []).join("\n")); });

EM_JS(char*, pageOrigin, (), { return allocateUTF8(location.origin); });

EM_JS(int, canvasWidth, (), { return Module.skylarkenCanvasSize()[0]; });
EM_JS(int, canvasHeight, (), { return Module.skylarkenCanvasSize()[1]; });

EM_JS(void, syncStorage, (int id),
      { Module.skylarkenSave(function(ok) { _skylarken_storage_saved(id, ok ? 1 : 0); }); });

EM_JS(void, pageBanner, (const char* text), { Module.skylarkenBanner(UTF8ToString(text)); });
EM_JS(void, pageOpen, (const char* url), { window.open(UTF8ToString(url), "_blank", "noopener"); });
EM_JS(void, pageDriverEnd, (), { Module.print("DRIVER END"); });
EM_JS(int, pageShare, (const char* path), { return Module.skylarkenShare(UTF8ToString(path)) ? 1 : 0; });

// Takes over a string allocated on the program's heap: copies it, then frees it, so a pointer may
// be passed only once. Null gives an empty string.
std::string take(char* text) {
    std::string copy(text ? text : "");
    std::free(text);
    return copy;
}

// The storage writes asked for and not yet ended, by their number.
std::map<int, std::function<void(bool)>>& waiting() {
    static std::map<int, std::function<void(bool)>> callbacks;
    return callbacks;
}

} // namespace

std::vector<std::string> WebPage::arguments() {
    std::vector<std::string> out;
    // The arguments arrive joined by newlines: "a\nb" gives two, and one that held a newline would
    // be split. An empty list gives an empty vector.
    std::istringstream lines(take(pageArguments()));
    for (std::string line; std::getline(lines, line);)
        out.push_back(line);
    return out;
}

void WebPage::canvasSize(int& width, int& height) {
    width = canvasWidth();
    height = canvasHeight();
}

void WebPage::saveStorage(std::function<void(bool ok)> done) {
    static int next = 0;
    const int id = ++next;
    // Filed before the page is asked, so the callback is found even if the answer comes at once.
    waiting().emplace(id, std::move(done));
    syncStorage(id);
}

void WebPage::endDriver() {
    // The result is ignored, so the end is announced after a refused write too.
    saveStorage([](bool) { pageDriverEnd(); });
}

void WebPage::showBanner(const std::string& text) {
    pageBanner(text.c_str());
}

void WebPage::openPage(const std::string& url) {
    pageOpen(url.c_str());
}

bool WebPage::share(const std::string& picture) {
    return pageShare(picture.c_str()) != 0;
}

std::string WebPage::origin() {
    return take(pageOrigin());
}

} // namespace web

// A storage write that id asked for has ended.
extern "C" EMSCRIPTEN_KEEPALIVE void skylarken_storage_saved(int id, int ok) {
    auto it = web::waiting().find(id);
    if (it == web::waiting().end()) return;
    std::function<void(bool)> done = std::move(it->second);
    // Erased before the call, so a callback runs at most once and may itself start another save,
    // which changes this map.
    web::waiting().erase(it);
    if (done) done(ok != 0);
}
