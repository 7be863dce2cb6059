/*
 * Feeds dictionaries to ParticleConfig::fromDictionary and checks the fields, defaults and derived
 * values that come out, then decodes embedded texture data. One test goes through PlistReader with
 * a real file, while the others build their input in memory. Rejected input must yield an empty
 * result and one log line naming the source. Tests that replace the global log sink put the former
 * one back before they end.
 */
#include "engine/scene/ParticleConfig.h"

#include "TestFiles.h"
#include "engine/base/Log.h"
#include "engine/data/Base64.h"
#include "engine/data/PlistReader.h"
#include "engine/data/Value.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <zlib.h>

namespace engine {
namespace {

// Stores every value as text, so the tests using it also cover the reading of numbers from
// strings.
RefPtr<Value> dictionary(std::initializer_list<std::pair<const char*, const char*>> entries) {
    RefPtr<Value> dict = Value::makeDictionary();
    for (const auto& [key, value] : entries)
        dict->set(key, Value::makeString(value));
    return dict;
}

TEST(ParticleConfigTest, RealToolOutput) {
    const std::string path = SKYLARKEN_SHARED_FIXTURES "/thirdparty/particle/taken-gem.plist";
    // Without the shared fixtures the test is skipped rather than failed.
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "shared fixtures absent: " << path;
    const RefPtr<Value> root = PlistReader::parse(test::readFile(path), path);
    ASSERT_TRUE(root);
    const auto config = ParticleConfig::fromDictionary(*root, path);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->mode, ParticleConfig::EmitterMode::Gravity);
    EXPECT_EQ(config->maxParticles, 20);
    EXPECT_FLOAT_EQ(config->duration, 0.1f);
    // A mean life of zero would make 20 particles per life an infinite rate, so emissionRate()
    // must answer 0 here.
    EXPECT_EQ(config->life, 0.0f);
    EXPECT_FLOAT_EQ(config->lifeVariance, 1.4345f);
    EXPECT_EQ(config->emissionRate(), 0.0f); // not infinity
    EXPECT_EQ(config->blendSource, 770);
    EXPECT_TRUE(config->isAdditive());
    EXPECT_FLOAT_EQ(config->startSize, 25.0f);
    EXPECT_FLOAT_EQ(config->startColor.a, 0.79996746f);
    EXPECT_FLOAT_EQ(config->sourcePositionVariance.x, 12.0f);
    EXPECT_EQ(config->textureFileName, "taken-gem.png");
}

TEST(ParticleConfigTest, ReadsTheKeysAsRealFilesSpellThem) {
    // Several keys differ from the fields they fill, such as radialAccelVariance for
    // radialAccelerationVariance. A misspelt key would leave its field at the default.
    const auto config = ParticleConfig::fromDictionary(*dictionary({{"maxParticles", "50"},
                                                                    {"emitterType", "1"},
                                                                    {"particleLifespan", "2"},
                                                                    {"radialAccelVariance", "3"},
                                                                    {"tangentialAccelVariance", "4"},
                                                                    {"rotatePerSecondVariance", "5"},
                                                                    {"finishColorVarianceGreen", "0.25"},
                                                                    {"blendFuncDestination", "771"}}),
                                                       "k.plist");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->mode, ParticleConfig::EmitterMode::Radius);
    // The dictionary has no duration, and a missing one means endless.
    EXPECT_EQ(config->duration, ParticleConfig::kEndless);
    EXPECT_EQ(config->radialAccelerationVariance, 3.0f);
    EXPECT_EQ(config->tangentialAccelerationVariance, 4.0f);
    EXPECT_EQ(config->rotatePerSecondVariance, 5.0f);
    EXPECT_EQ(config->finishColorVariance.g, 0.25f);
    // 50 particles living 2 seconds each need 25 births per second to keep the number up.
    EXPECT_EQ(config->emissionRate(), 25.0f);
    EXPECT_FALSE(config->isAdditive());
}

TEST(ParticleConfigTest, UnusableDictionariesAreRejected) {
    // In order: not a dictionary at all, no particle count, a zero count, a negative one, and one
    // too large for a 32-bit int.
    const RefPtr<Value> cases[] = {Value::makeString("x"), dictionary({}),
                                   dictionary({{"maxParticles", "0"}}), dictionary({{"maxParticles", "-3"}}),
                                   dictionary({{"maxParticles", "1e12"}})};
    for (const auto& dict : cases) {
        std::vector<std::string> lines;
        // The sink refers to the local vector, so it is replaced again before the ASSERT below,
        // which may return early and would otherwise leave it dangling.
        auto previous = Log::setSink([&](std::string_view line) { lines.emplace_back(line); });
        EXPECT_FALSE(ParticleConfig::fromDictionary(*dict, "bad/fx.plist"));
        Log::setSink(previous);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("bad/fx.plist"), std::string::npos);
    }
}

// Compresses in a single pass, giving the image test real gzip data without a fixture file.
std::string gzip(const std::string& bytes) {
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    EXPECT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // Sized from the worst case for this stream, so one deflate call with Z_FINISH can reach the
    // end. That is why it follows the init.
    std::string out(deflateBound(&stream, bytes.size()) + 32, '\0');
    // The zlib field may be a pointer to non-const, but deflate only reads the input.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // Drops the unused tail; the count is read while the stream is still set up.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

TEST(ParticleConfigTest, EmbeddedImageData) {
    const std::string picture = "\x89PNG pretend picture bytes, repeated repeated repeated";
    const std::string zipped = gzip(picture);
    // An optional result tells "no image" apart from an image of no bytes. Data that isn't
    // compressed passes through unchanged, while a gzip stream cut in half gives nothing, not the
    // part that could be unpacked.
    const struct {
        const char* name;
        std::string data;
        std::optional<std::string> expected;
    } cases[] = {
        {"absent", "", std::nullopt},
        {"gzip", Base64::encode(zipped), picture},
        {"plain", Base64::encode(picture), picture},
        {"not base64", "@@@@", std::nullopt},
        {"cut gzip", Base64::encode(zipped.substr(0, zipped.size() / 2)), std::nullopt},
    };
    // Drops log output while the broken inputs are decoded.
    const auto previous = Log::setSink([](std::string_view) {});
    for (const auto& c : cases) {
        ParticleConfig config;
        config.textureImageData = c.data;
        EXPECT_EQ(config.decodeImageData("fx.plist"), c.expected) << c.name;
    }
    Log::setSink(previous);
}

} // namespace
} // namespace engine
