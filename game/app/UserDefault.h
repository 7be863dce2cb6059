#pragma once

#include <string>

namespace engine {
class Value;
}

namespace game {

// The only code that touches the engine's stored settings. Every value is stored beside a digest entry,
// "Ruvelank_digest_" + key, holding the SHA-1 of key, value and a fixed 13-byte suffix as 40 lower-case
// hex characters; a value whose digest does not match (edited by hand, digest deleted or cut) reads as
// absent, and so does an empty value. A damage and tamper detector, not encryption: values are clear text.
// Static operations on the process-wide settings store; main thread only. Every write is handed to the
// store's writer at once (never waiting for the disk), unless a Batch is open.
class UserDefault {
public:
    // While one exists, writes only change the store; the last one closed hands everything over as one
    // write, so a kill leaves all of the batch or none of it.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };

    // Writes the digest entry, then the value, then flushes (unless a Batch is open).
    static void saveDataByKeyValue(const char* key, const char* value);
    // A new autoreleased engine string, or null when absent, empty or failing the check.
    static engine::Value* getDataByKey(const char* key);

    static void saveIntCf(const char* key, int value);
    // Stored as "0" or "1".
    static void saveBoolCf(const char* key, bool value);
    // defaultValue when absent, else the leading decimal integer of the text (0 when there is none).
    static int getIntCfgByKey(const char* key, int defaultValue);
    // defaultValue when absent; false for "0" and "false", true for any other text.
    static bool getBoolCfgByKey(const char* key, bool defaultValue);
    // The value text, or "" when absent.
    static std::string getStrCfgByKey(const char* key);

    // The name of the digest entry of key.
    static std::string digestKey(const char* key);
    // SHA-1 of key, value and the suffix, as 40 lower-case hex characters.
    static std::string digestOf(const std::string& key, const std::string& value);
    // The program's digest suffix (a build setting, SKYLARKEN_DIGEST_SUFFIX).
    static const char* digestSuffix();
};

} // namespace game
