#pragma once

#include <array>
#include <random>
#include <string>
#include <vector>

namespace server {

// The computer opponents handed out when no real player fits: a JSON array of
//   {"id": TEXT, "name": {"zh": TEXT, "ja": TEXT, "en": TEXT}, "hero": 1-28, "level": 0-999,
//    "scores": [one per course 1 to 10]}
class NpcTable {
public:
    static constexpr int kCourses = 10;

    struct Npc {
        std::string id;
        std::array<std::string, 3> names; // zh, ja, en
        int hero = 1;
        int level = 0;
        std::array<int, kCourses> scores{};
    };

    explicit NpcTable(std::vector<Npc> npcs);
    // Throws std::runtime_error when the file is missing, not such an array, or empty.
    static NpcTable load(const std::string& path);

    // One of the NPCs nearest to level, chosen at random among equals.
    const Npc& nearest(int level, std::mt19937& random) const;
    // A score that fits level: the mean score of the nearest NPC over its courses.
    int scoreFor(int level) const;

private:
    std::vector<Npc> npcs_;
};

} // namespace server
