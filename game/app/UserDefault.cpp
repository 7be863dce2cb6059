/*
 * Pairs each setting with a digest entry and checks the pair on each read. Writes go through
 * saveDataByKeyValue and typed reads through checkedValue, so the check and the flush rule each
 * live in one place. The open batch count is shared by the whole process and is not locked.
 */
#include "game/app/UserDefault.h"

#include "engine/data/Sha1.h"
#include "engine/data/Value.h"
#include "engine/io/SettingsStore.h"

#include <cstdio>
#include <cstring>

#ifndef SKYLARKEN_DIGEST_SUFFIX
#error "SKYLARKEN_DIGEST_SUFFIX must be defined by the build"
#endif

namespace game {

namespace {
// Changing this prefix or the suffix makes values already stored read as absent.
constexpr const char* kDigestPrefix = "Ruvelank_digest";
// sizeof counts the closing zero byte of the literal, hence the minus one.
static_assert(sizeof(SKYLARKEN_DIGEST_SUFFIX) - 1 == 13, "the digest suffix is 13 bytes");
int openBatches = 0;

// Kept between saves and reads, so they format nothing on the heap once the key text has grown.
struct Scratch {
    engine::Sha1 sha;
    std::string digestKey;
};
Scratch& scratch() {
    thread_local Scratch kept;
    return kept;
}

// The returned reference is to the scratch text, which the next call on the same thread
// overwrites; copy it to keep it.
const std::string& digestKeyText(const char* key) {
    std::string& text = scratch().digestKey;
    text.assign(kDigestPrefix);
    text += '_';
    text += key;
    return text;
}

// The hasher is reused, so this relies on finish leaving it ready for the next message. The order
// key, value, suffix is part of the stored format.
engine::Sha1::Hex digestHex(std::string_view key, std::string_view value) {
    engine::Sha1& sha = scratch().sha;
    sha.update(key);
    sha.update(value);
    sha.update(UserDefault::digestSuffix());
    return engine::Sha1::hexOf(sha.finish());
}

std::string_view view(const engine::Sha1::Hex& hex) {
    return {hex.data(), hex.size()};
}

// The stored value of key when its digest matches; null when missing, empty or not matching.
const std::string* checkedValue(const char* key) {
    const engine::SettingsStore::Entries& entries = engine::SettingsStore::getInstance().entries();
    const auto value = entries.find(std::string_view(key));
    if (value == entries.end() || value->second.empty()) return nullptr;
    const auto digest = entries.find(std::string_view(digestKeyText(key)));
    if (digest == entries.end() || digest->second != view(digestHex(key, value->second))) return nullptr;
    // Points into the store's own entry, so callers copy or parse it before anything writes to the
    // store.
    return &value->second;
}
} // namespace

UserDefault::Batch::Batch() {
    ++openBatches;
}

UserDefault::Batch::~Batch() {
    // Batches nest: with two open, closing the inner one leaves the count at 1 and flushes
    // nothing; closing the outer one flushes.
    if (--openBatches == 0) engine::SettingsStore::getInstance().flush();
}

const char* UserDefault::digestSuffix() {
    return SKYLARKEN_DIGEST_SUFFIX;
}

std::string UserDefault::digestKey(const char* key) {
    return digestKeyText(key);
}

std::string UserDefault::digestOf(const std::string& key, const std::string& value) {
    return std::string(view(digestHex(key, value)));
}

// Neither pointer may be null, since both are read as C strings. An empty value is stored but
// later reads as absent.
void UserDefault::saveDataByKeyValue(const char* key, const char* value) {
    engine::SettingsStore& store = engine::SettingsStore::getInstance();
    // Digest first: a value never sits in the store beside the digest of an older value it replaced.
    store.setStringForKey(digestKeyText(key), view(digestHex(key, value)));
    store.setStringForKey(key, value);
    if (openBatches == 0) store.flush();
}

engine::Value* UserDefault::getDataByKey(const char* key) {
    const std::string* value = checkedValue(key);
    return value ? engine::Value::createString(*value) : nullptr;
}

void UserDefault::saveIntCf(const char* key, int value) {
    // The longest 32-bit value, -2147483648, takes 11 characters and a closing zero, so 16 is
    // enough.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    saveDataByKeyValue(key, text);
}

void UserDefault::saveBoolCf(const char* key, bool value) {
    saveDataByKeyValue(key, value ? "1" : "0");
}

int UserDefault::getIntCfgByKey(const char* key, int defaultValue) {
    const std::string* value = checkedValue(key);
    return value ? engine::Value::intOf(*value) : defaultValue;
}

bool UserDefault::getBoolCfgByKey(const char* key, bool defaultValue) {
    const std::string* value = checkedValue(key);
    if (!value) return defaultValue;
    // An empty text never gets here, because checkedValue has already turned it into the default.
    return *value != "0" && *value != "false";
}

std::string UserDefault::getStrCfgByKey(const char* key) {
    const std::string* value = checkedValue(key);
    return value ? *value : std::string();
}

} // namespace game
