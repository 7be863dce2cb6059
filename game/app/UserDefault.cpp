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
constexpr const char* kDigestPrefix = "Ruvelank_digest";
static_assert(sizeof(SKYLARKEN_DIGEST_SUFFIX) - 1 == 13, "the digest suffix is 13 bytes");
int openBatches = 0;
} // namespace

UserDefault::Batch::Batch() {
    ++openBatches;
}

UserDefault::Batch::~Batch() {
    if (--openBatches == 0) engine::SettingsStore::getInstance().flush();
}

const char* UserDefault::digestSuffix() {
    return SKYLARKEN_DIGEST_SUFFIX;
}

std::string UserDefault::digestKey(const char* key) {
    return std::string(kDigestPrefix) + "_" + key;
}

std::string UserDefault::digestOf(const std::string& key, const std::string& value) {
    engine::Sha1 sha;
    sha.update(key);
    sha.update(value);
    sha.update(digestSuffix());
    return engine::Sha1::toHex(sha.finish());
}

void UserDefault::saveDataByKeyValue(const char* key, const char* value) {
    engine::SettingsStore& store = engine::SettingsStore::getInstance();
    // Digest first: a value never sits in the store beside the digest of an older value it replaced.
    store.setStringForKey(digestKey(key), digestOf(key, value));
    store.setStringForKey(key, value);
    if (openBatches == 0) store.flush();
}

engine::Value* UserDefault::getDataByKey(const char* key) {
    const engine::SettingsStore& store = engine::SettingsStore::getInstance();
    std::string value = store.getStringForKey(key);
    if (value.empty()) return nullptr;
    if (store.getStringForKey(digestKey(key)) != digestOf(key, value)) return nullptr;
    return engine::Value::createString(std::move(value));
}

void UserDefault::saveIntCf(const char* key, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    saveDataByKeyValue(key, text);
}

void UserDefault::saveBoolCf(const char* key, bool value) {
    saveDataByKeyValue(key, value ? "1" : "0");
}

int UserDefault::getIntCfgByKey(const char* key, int defaultValue) {
    engine::Value* value = getDataByKey(key);
    return value ? value->intValue() : defaultValue;
}

bool UserDefault::getBoolCfgByKey(const char* key, bool defaultValue) {
    engine::Value* value = getDataByKey(key);
    if (!value) return defaultValue;
    return value->text() != "0" && value->text() != "false";
}

std::string UserDefault::getStrCfgByKey(const char* key) {
    engine::Value* value = getDataByKey(key);
    return value ? value->text() : std::string();
}

} // namespace game
