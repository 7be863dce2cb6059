/*
 * Holds the computer opponents and answers for a level either with one of them or with a score of
 * matching strength. load checks each entry before a table exists, and the constructor refuses an
 * empty list, because both lookups start from front().
 */
#include "NpcTable.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numeric>
#include <stdexcept>

namespace server {

NpcTable::NpcTable(std::vector<Npc> npcs) : npcs_(std::move(npcs)) {
    if (npcs_.empty()) {
        throw std::runtime_error("the NPC table is empty");
    }
}

NpcTable NpcTable::load(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot read the NPC table " + path);
    }
    // With exceptions switched off, broken JSON gives a discarded value, which is not an array and
    // so fails the next check.
    nlohmann::json document = nlohmann::json::parse(in, nullptr, false);
    if (!document.is_array()) {
        throw std::runtime_error("the NPC table " + path + " is not a JSON array");
    }
    std::vector<Npc> npcs;
    try {
        for (const auto& entry : document) {
            Npc npc;
            npc.id = entry.at("id").get<std::string>();
            const auto& names = entry.at("name");
            npc.names = {names.at("zh").get<std::string>(), names.at("ja").get<std::string>(),
                         names.at("en").get<std::string>()};
            npc.hero = entry.at("hero").get<int>();
            npc.level = entry.at("level").get<int>();
            const auto& scores = entry.at("scores");
            if (scores.size() != kCourses || npc.hero < 1 || npc.hero > 28) {
                throw std::runtime_error("NPC " + npc.id + " needs a hero 1 to 28 and 10 scores");
            }
            for (int c = 0; c < kCourses; ++c) {
                npc.scores[static_cast<std::size_t>(c)] = scores.at(static_cast<std::size_t>(c)).get<int>();
            }
            npcs.push_back(std::move(npc));
        }
    } catch (const nlohmann::json::exception& error) {
        // Missing keys and wrong types end up here and gain the file's path; the runtime_error
        // thrown above is of another type and passes through as it is.
        throw std::runtime_error("the NPC table " + path + ": " + error.what());
    }
    return NpcTable(std::move(npcs));
}

const NpcTable::Npc& NpcTable::nearest(int level, std::mt19937& random) const {
    int best = std::abs(npcs_.front().level - level);
    for (const auto& npc : npcs_) {
        best = std::min(best, std::abs(npc.level - level));
    }
    // Holds at least the NPC that set best, so size() - 1 cannot wrap. Levels 10, 14 and 20 asked
    // for level 12 give best 2 and the first two as candidates.
    std::vector<const Npc*> equals;
    for (const auto& npc : npcs_) {
        if (std::abs(npc.level - level) == best) {
            equals.push_back(&npc);
        }
    }
    std::uniform_int_distribution<std::size_t> pick(0, equals.size() - 1);
    return *equals[pick(random)];
}

int NpcTable::scoreFor(int level) const {
    const Npc* best = &npcs_.front();
    for (const auto& npc : npcs_) {
        // Strictly less, so on a tie the earlier entry stays and the same level gives the same
        // score each time.
        if (std::abs(npc.level - level) < std::abs(best->level - level)) {
            best = &npc;
        }
    }
    // Integer division drops the fraction: a sum of 1005 gives 100.
    return std::accumulate(best->scores.begin(), best->scores.end(), 0) / kCourses;
}

} // namespace server
