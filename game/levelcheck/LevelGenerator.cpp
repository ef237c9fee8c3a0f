#include "game/levelcheck/LevelGenerator.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <utility>

#include "engine/core/Format.h"
#include "engine/resources/Template.h"
#include "game/levelcheck/ContrastRule.h"
#include "game/levelcheck/GroupColours.h"
#include "game/levelcheck/Proof.h"

// A level is composed lane by lane: the view's width is split among the groups, and each
// group's lane gets a target (an open ground, a pit, a shelf's gap, a row of pits, a pit with
// a waiting block) sized for the target window at a comfortable speed, and paths that cross
// it. The composition is then timed: every pass time is a multiple of one base, which the
// checker's measured window rescales until the narrowest window meets the target. Lengths are
// whole hundredths of a unit and times whole frames, so the text written is the same
// everywhere.

namespace levelcheck {

const char* MechanicName(Mechanic m) {
    switch (m) {
        case Mechanic::OpenGround:
            return "open ground";
        case Mechanic::Pit:
            return "pit";
        case Mechanic::ShelfGap:
            return "shelf gap";
        case Mechanic::RowOfPits:
            return "row of pits";
        case Mechanic::WaitingBlock:
            return "waiting block";
        case Mechanic::TurningPath:
            return "turning path";
        case Mechanic::DippingPath:
            return "dipping path";
        case Mechanic::SeveralGroups:
            return "several groups";
        case Mechanic::TwoSpeeds:
            return "two speeds";
        case Mechanic::Stairs:
            return "stairs";
        case Mechanic::BroadAndSlim:
            return "broad and slim";
        case Mechanic::SeveralTurns:
            return "several turns";
    }
    return "?";
}

uint64_t GeneratorRandom::Next() {
    uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

int GeneratorRandom::Range(int lo, int hi) {
    if (hi <= lo) return lo;
    const uint64_t span = static_cast<uint64_t>(hi - lo) + 1;
    return lo + static_cast<int>(Next() % span);
}

uint64_t LevelSeed(uint64_t seed, int index) {
    GeneratorRandom mix(seed ^ (0xD1B54A32D192ED03ull * (static_cast<uint64_t>(index) + 1)));
    return mix.Next();
}

double GeneratedLevel::NarrowestMs() const {
    double ms = INFINITY;
    for (const TurnWindow& t : proof.turns) ms = std::min(ms, t.WindowMs());
    return ms;
}

namespace {

// ---- The template text ----------------------------------------------------------------

// A JSON value kept as written: a number or string already in its text form, an array, or
// an object whose keys keep their order.
// The members are a struct of their own, not std::pair: a pair of a type still being
// defined is refused by some compilers' library checks (clang on libstdc++).
struct JsonMember;

struct Json {
    enum class Kind { Text, Array, Object } kind = Kind::Text;
    std::string text;
    std::vector<Json> items;
    std::vector<JsonMember> members;

    static Json Raw(std::string t);
    static Json Str(const std::string& s);
    static Json Arr(std::vector<Json> items);
    static Json Obj(std::vector<JsonMember> m);
};

struct JsonMember {
    std::string first;
    Json second;
};

Json Json::Raw(std::string t) {
    return {Kind::Text, std::move(t), {}, {}};
}
Json Json::Str(const std::string& s) {
    return Raw("\"" + s + "\"");
}
Json Json::Arr(std::vector<Json> items) {
    return {Kind::Array, {}, std::move(items), {}};
}
Json Json::Obj(std::vector<JsonMember> m) {
    return {Kind::Object, {}, {}, std::move(m)};
}

std::string Inline(const Json& j) {
    switch (j.kind) {
        case Json::Kind::Text:
            return j.text;
        case Json::Kind::Array: {
            std::string out = "[";
            for (size_t i = 0; i < j.items.size(); ++i) out += (i ? ", " : "") + Inline(j.items[i]);
            return out + "]";
        }
        case Json::Kind::Object: {
            std::string out = "{";
            for (size_t i = 0; i < j.members.size(); ++i)
                out +=
                    (i ? ", \"" : "\"") + j.members[i].first + "\": " + Inline(j.members[i].second);
            return out + "}";
        }
    }
    return {};
}

// The shipped levels' form: two-space indents, a value on one line whenever that line stays
// within 100 columns, one member or item a line otherwise.
void Write(const Json& j, int indent, const std::string& lead, const std::string& tail,
           std::string& out) {
    constexpr size_t kColumns = 100;
    const std::string pad(static_cast<size_t>(indent), ' ');
    std::string line = Inline(j);
    if (j.kind == Json::Kind::Text ||
        pad.size() + lead.size() + line.size() + tail.size() <= kColumns) {
        out += pad + lead + line + tail + "\n";
        return;
    }
    const bool object = j.kind == Json::Kind::Object;
    out += pad + lead + (object ? "{" : "[") + "\n";
    const size_t n = object ? j.members.size() : j.items.size();
    for (size_t i = 0; i < n; ++i) {
        const char* comma = i + 1 < n ? "," : "";
        if (object)
            Write(j.members[i].second, indent + 2, "\"" + j.members[i].first + "\": ", comma, out);
        else
            Write(j.items[i], indent + 2, "", comma, out);
    }
    out += pad + (object ? "}" : "]") + tail + "\n";
}

// Hundredths of a unit as the shortest decimal: 250 is "2.5", -5 is "-0.05".
std::string Units(int cu) {
    const int whole = std::abs(cu) / 100, part = std::abs(cu) % 100;
    std::string out = (cu < 0 ? "-" : "") + std::to_string(whole);
    if (part) {
        out += "." + std::to_string(part / 10);
        if (part % 10) out += std::to_string(part % 10);
    }
    return out;
}

// The pass time that lasts exactly `frames` frames: the motion ends a pass at the first frame
// whose float sum of 1/60 s steps reaches the time, so the time is put half a step before the
// last frame, out of reach of the sum's rounding. Passes of two speeds then stay in step (2:1
// in frames, not 121:241), and the joint period is the slower one's. To the microsecond.
std::string PassSeconds(int frames) {
    const long long micro = (static_cast<long long>(2 * frames - 1) * 1000000 + 60) / 120;
    std::string out = std::to_string(micro / 1000000);
    std::string part = std::to_string(1000000 + micro % 1000000).substr(1);
    while (!part.empty() && part.back() == '0') part.pop_back();
    return part.empty() ? out : out + "." + part;
}

// Thousandths, for colour channels.
std::string Milli(int m) {
    if (m >= 1000) return "1";
    std::string part = std::to_string(1000 + m).substr(1);
    while (!part.empty() && part.back() == '0') part.pop_back();
    return part.empty() ? "0" : "0." + part;
}

struct Colour {
    int r, g, b;  // thousandths
};

Json Vec3(int x, int y, int z) {
    return Json::Arr({Json::Raw(Units(x)), Json::Raw(Units(y)), Json::Raw(Units(z))});
}

Json Material(Colour c, const char* texture, bool piece) {
    std::vector<JsonMember> m{{"color", Json::Arr({Json::Raw(Milli(c.r)), Json::Raw(Milli(c.g)),
                                                   Json::Raw(Milli(c.b)), Json::Raw("1")})}};
    if (piece) m.push_back({"floats", Json::Obj({{"_IsFail", Json::Raw("0")}})});
    m.push_back({"texture", Json::Str(texture)});
    return Json::Obj({{"type", Json::Str("MeshRenderer")},
                      {"m_materials", Json::Arr({Json::Obj(std::move(m))})}});
}

Json Type(const char* type) {
    return Json::Obj({{"type", Json::Str(type)}});
}

// ---- The composition --------------------------------------------------------------------

constexpr int kHalfView = 700;  // hundredths: the camera sees x from -7 to 7
constexpr int kPathLow = 160, kPathHigh = 460;
constexpr int kFloorY = -400;
constexpr int kPieceHeight = 100;
constexpr int kMinMechanics = 2;
// Frames of one pass, at the base speed, and the range the rescaling keeps to: a pass of a
// third of a second is a blur, one of eight seconds a wait.
constexpr int kMinPassFrames = 20, kMaxPassFrames = 480;

constexpr Colour kObstacle{500, 460, 440}, kFloor{300, 320, 380}, kOnlyGround{160, 630, 210};

// A group's colours: its pieces' tint and its ground's, one hue.
struct Pair {
    Colour piece, ground;
};
// Sets of group colours the shipped levels use, each told apart in every vision the checker
// simulates and over its own background; a generated level takes a set whose pieces stand out
// from its background (darkened or paled a little where they do not).
const std::vector<std::vector<Pair>>& Palettes() {
    static const std::vector<std::vector<Pair>> palettes{
        {{{1, 319, 5}, {494, 892, 412}}, {{420, 1, 577}, {767, 273, 972}}},
        {{{2, 993, 2}, {376, 892, 291}}, {{995, 743, 999}, {855, 549, 866}}},
        {{{997, 772, 999}, {903, 597, 912}}, {{17, 998, 3}, {142, 594, 95}}},
        {{{18, 10, 712}, {662, 514, 966}},
         {{391, 135, 2}, {779, 538, 432}},
         {{20, 213, 200}, {458, 919, 878}}},
        {{{987, 874, 26}, {635, 564, 226}},
         {{888, 836, 997}, {708, 613, 951}},
         {{71, 954, 761}, {614, 989, 866}}},
        {{{948, 12, 870}, {994, 40, 913}}, {{1, 988, 204}, {79, 995, 218}}},
        {{{762, 979, 8}, {852, 941, 538}},
         {{992, 821, 741}, {823, 509, 351}},
         {{319, 950, 977}, {90, 570, 589}}},
        {{{269, 4, 347}, {800, 236, 968}}, {{14, 182, 3}, {394, 769, 389}}},
        {{{997, 520, 996}, {945, 243, 964}}, {{15, 1000, 0}, {394, 899, 305}}},
        {{{822, 480, 47}, {886, 518, 52}},
         {{570, 444, 903}, {564, 444, 865}},
         {{10, 936, 732}, {97, 986, 775}}},
        {{{2, 254, 1}, {320, 971, 284}}, {{334, 17, 477}, {760, 267, 997}}},
        {{{893, 339, 396}, {905, 304, 377}},
         {{17, 620, 788}, {109, 607, 766}},
         {{912, 994, 8}, {886, 965, 35}}},
        {{{81, 121, 0}, {847, 952, 732}},
         {{162, 83, 125}, {936, 662, 803}},
         {{4, 5, 458}, {633, 482, 960}}},
    };
    return palettes;
}

// The backgrounds the game draws behind level N, (N - 1) mod 10 + 1: over the bright ones
// pieces are made deeper to stand out, over the dark ones paler.
bool BrightBackground(int level) {
    const int picture = ((level - 1) % 10 + 10) % 10 + 1;
    return picture == 3 || picture == 5 || picture == 8 || picture == 10;
}

struct Block {
    std::string name;
    int x, y, sx, sy;  // centre and size
};

struct Ground {
    std::string name;
    int x0, x1, top;
};

struct Point {
    int x, y;
};

struct Piece {
    int width = 100;
    std::vector<Point> path;
};

struct Group {
    Pair colours{};
    int ground = 0;
    int speed = 1;  // passes last speed × the base
    std::vector<Piece> pieces;
    // For the first timing guess: the slack the target leaves the piece's centre, and how
    // far a pass travels.
    int slack = 100;
    int passLength = 100;
    bool doubled = false;  // the window holds a turn of the path: it is crossed twice
};

struct Composition {
    std::vector<Ground> grounds;
    std::vector<Block> blocks;        // in the order they are written, after their ground
    std::vector<size_t> blocksAfter;  // grounds.size() entries: blocks written before ground i+1
    std::vector<Group> groups;
    std::array<bool, kMechanicCount> used{};

    void Use(Mechanic m) { used[static_cast<size_t>(m)] = true; }
};

int Clamp(int v, int lo, int hi) {
    return std::max(lo, std::min(hi, v));
}

// Whole hundredths, by an integer square root: a library's hypot may round differently.
int PathLength(const std::vector<Point>& path) {
    long long length = 0;
    for (size_t i = 1; i < path.size(); ++i) {
        const long long dx = path[i].x - path[i - 1].x, dy = path[i].y - path[i - 1].y;
        const long long square = dx * dx + dy * dy;
        long long root = 0;
        for (long long bit = 1LL << 30; bit; bit >>= 1)
            if ((root + bit) * (root + bit) <= square) root += bit;
        length += root;
    }
    return static_cast<int>(length);
}

// A target in a lane: where the piece's centre must come down, and how high its path must
// run to clear what stands around it.
struct Target {
    int centre;
    int slack;
    int clearY;  // the lowest path height that clears the lane's obstacles
};

// The x a piece's centre keeps to so it is wholly on screen.
int OnScreen(int x, int width) {
    const int limit = kHalfView - width / 2 - 10;
    return Clamp(x, -limit, limit);
}

// A path over `target` at height y: straight across it, turning back above it, or (when the
// lane's group plays alone) dipping to a second height on the way.
std::vector<Point> PathOver(GeneratorRandom& rng, const Target& target, int width, int y,
                            bool alone, Composition& c, Group& g) {
    const int dir = rng.Chance(50) ? 1 : -1;
    const int kind = rng.Range(0, 99);
    const int from = OnScreen(target.centre - dir * rng.Range(250, 600), width);
    if (kind < 25) {
        // The turning point hangs over the target, so a tap there has it twice.
        const int turn =
            OnScreen(target.centre + rng.Range(-target.slack / 3, target.slack / 3), width);
        const int back = OnScreen(target.centre - dir * rng.Range(150, 450), width);
        if (std::abs(turn - from) >= 200 && std::abs(turn - back) >= 150) {
            c.Use(Mechanic::TurningPath);
            g.doubled = true;
            return {{from, y}, {turn, y}, {back, y}};
        }
    }
    const int to = OnScreen(target.centre + dir * rng.Range(200, 550), width);
    if (kind >= 75 && alone) {
        const int other =
            Clamp(y + (rng.Chance(50) ? 1 : -1) * rng.Range(80, 150), target.clearY, kPathHigh);
        if (std::abs(other - y) >= 60) {
            // The height changes before the target, so the piece falls from one height there.
            const int bend = from + (target.centre - from) / 2;
            c.Use(Mechanic::DippingPath);
            return {{from, other}, {bend, y}, {to, y}};
        }
    }
    return {{from, y}, {to, y}};
}

struct Lane {
    int x0, x1;  // the room the lane's target may take
    int top;     // its ground's top
    int width;   // its pieces' width
};

// The walls of a pit whose room is [x0, x1] over a ground whose top is `top`: they stand a
// unit over it.
void Walls(const std::string& ground, int x0, int x1, int top, int wall, Composition& c) {
    c.blocks.push_back({ground + "WallLeft", x0 - wall / 2, top, wall, 200});
    c.blocks.push_back({ground + "WallRight", x1 + wall / 2, top, wall, 200});
}

// The groups are named after their lanes, left to right.
std::string LaneName(int index, const Composition& c) {
    if (c.groups.size() == 1) return "Group";
    if (index == 0) return "Left";
    return index + 1 == static_cast<int>(c.groups.size()) ? "Right" : "Middle";
}

// Lays out one lane's target and its group's pieces; false when the lane has no room for
// what was drawn.
bool ComposeLane(GeneratorRandom& rng, const Lane& lane, double targetMs, int groupIndex, int y,
                 bool alone, Composition& c, int& clearY) {
    Group& g = c.groups[static_cast<size_t>(groupIndex)];
    const std::string name = alone ? std::string("Ground") : "Ground" + LaneName(groupIndex, c);
    const int w = lane.width;
    // A comfortable speed for the target: a slack the piece crosses in about the target time.
    const int speed = rng.Range(250, 550);  // hundredths a second
    const int slack = Clamp(static_cast<int>(speed * targetMs / 1000.0), 25, 500);
    const int room = lane.x1 - lane.x0;
    int kind = rng.Range(0, 99);
    Target target{0, slack, 0};
    Ground ground{name, 0, 0, lane.top};
    int pieces = 1;

    auto place = [&](int extent) {
        // The structure's centre, leaving it whole inside the lane.
        if (extent > room) return false;
        target.centre = rng.Range(lane.x0 + extent / 2, lane.x1 - extent / 2);
        return true;
    };

    if (kind < 15) {
        // An open ground: the centre must come down over it. Its whole width is the slack, so
        // the piece goes twice as quick as over a pit, or the ground would be a stub.
        const int width = Clamp(2 * slack, 80, 500);
        if (!place(width + 40)) return false;
        ground.x0 = target.centre - width / 2;
        ground.x1 = ground.x0 + width;
        target.slack = width;
        target.clearY = lane.top + 160;
        c.Use(Mechanic::OpenGround);
    } else if (kind < 45) {
        const int wall = rng.Range(4, 10) * 10;
        const int inside = w + slack;
        if (!place(inside + 2 * wall)) return false;
        ground.x0 = target.centre - inside / 2;
        ground.x1 = ground.x0 + inside;
        Walls(name, ground.x0, ground.x1, lane.top, wall, c);
        target.clearY = lane.top + 190;
        c.Use(Mechanic::Pit);
    } else if (kind < 65) {
        const int gap = w + slack;
        const int under = gap + 2 * rng.Range(3, 15) * 10;
        if (!place(under + 60)) return false;
        ground.x0 = target.centre - under / 2;
        ground.x1 = ground.x0 + under;
        const int shelfY = lane.top + rng.Range(16, 20) * 10;
        const int left0 = lane.x0, left1 = target.centre - gap / 2;
        const int right0 = target.centre + gap - gap / 2, right1 = lane.x1;
        if (left1 - left0 >= 30)
            c.blocks.push_back(
                {name + "ShelfLeft", (left0 + left1) / 2, shelfY, left1 - left0, 40});
        if (right1 - right0 >= 30)
            c.blocks.push_back(
                {name + "ShelfRight", (right0 + right1) / 2, shelfY, right1 - right0, 40});
        target.clearY = shelfY + 20 + 50 + 40;
        c.Use(Mechanic::ShelfGap);
    } else if (kind < 85) {
        // A row of pits: one slot for each of the group's pieces.
        pieces = rng.Range(2, 3);
        const int divider = rng.Range(3, 5) * 10, wall = rng.Range(4, 8) * 10;
        const int slot = w + slack;
        int inside = pieces * slot + (pieces - 1) * divider;
        if (inside + 2 * wall > room) {
            pieces = 2;
            inside = pieces * slot + (pieces - 1) * divider;
        }
        if (!place(inside + 2 * wall)) return false;
        ground.x0 = target.centre - inside / 2;
        ground.x1 = ground.x0 + inside;
        Walls(name, ground.x0, ground.x1, lane.top, wall, c);
        for (int i = 1; i < pieces; ++i) {
            const int x = ground.x0 + i * slot + (i - 1) * divider + divider / 2;
            c.blocks.push_back(
                {name + "Divider" + std::to_string(i), x, lane.top + 50, divider, 100});
        }
        target.clearY = lane.top + 190;
        c.Use(Mechanic::RowOfPits);
        c.Use(Mechanic::SeveralTurns);
        clearY = std::max(clearY, target.clearY);
        c.grounds.push_back(ground);
        c.blocksAfter.push_back(c.blocks.size());
        g.ground = static_cast<int>(c.grounds.size()) - 1;
        g.slack = slack;
        for (int i = 0; i < pieces; ++i) {
            Target slotTarget{ground.x0 + i * (slot + divider) + slot / 2, slack, target.clearY};
            Piece p{w, PathOver(rng, slotTarget, w, y, alone, c, g)};
            g.pieces.push_back(p);
        }
        // Fill the slots in a drawn order, not always left to right.
        if (rng.Chance(50)) std::reverse(g.pieces.begin(), g.pieces.end());
        g.passLength = PathLength(g.pieces.front().path);
        return true;
    } else {
        // A waiting block sits still against one wall; its partner's path ends exactly
        // against it, so the turning point is the tap.
        const int wall = rng.Range(4, 10) * 10;
        const int inside = 2 * w + slack;
        if (!place(inside + 2 * wall)) return false;
        ground.x0 = target.centre - inside / 2;
        ground.x1 = ground.x0 + inside;
        Walls(name, ground.x0, ground.x1, lane.top, wall, c);
        const bool left = rng.Chance(50);
        const int block = left ? ground.x0 + w / 2 : ground.x1 - w / 2;
        const int flush = left ? block + w : block - w;
        const int from = OnScreen(flush + (left ? 1 : -1) * rng.Range(300, 650), w);
        target.clearY = lane.top + 190;
        if (std::abs(from - flush) < 200) return false;
        c.Use(Mechanic::Pit);
        c.Use(Mechanic::WaitingBlock);
        c.Use(Mechanic::SeveralTurns);
        clearY = std::max(clearY, target.clearY);
        c.grounds.push_back(ground);
        c.blocksAfter.push_back(c.blocks.size());
        g.ground = static_cast<int>(c.grounds.size()) - 1;
        g.pieces.push_back({w, {{block, y}}});
        g.pieces.push_back({w, {{from, y}, {flush, y}}});
        g.slack = slack;
        g.doubled = true;
        g.passLength = std::abs(from - flush);
        return true;
    }
    clearY = std::max(clearY, target.clearY);
    c.grounds.push_back(ground);
    c.blocksAfter.push_back(c.blocks.size());
    g.ground = static_cast<int>(c.grounds.size()) - 1;
    g.slack = target.slack;
    for (int i = 0; i < pieces; ++i)
        g.pieces.push_back({w, PathOver(rng, target, w, y, alone, c, g)});
    g.passLength = PathLength(g.pieces.front().path);
    return true;
}

// Every travelling piece passes over the level's obstacles, never through them: a piece seen
// crossing a wall would teach the player a rule the game does not have.
bool ClearOfBlocks(const Composition& c) {
    constexpr int kSteps = 32;
    for (const Group& g : c.groups)
        for (const Piece& p : g.pieces)
            for (size_t s = 0; s < p.path.size(); ++s) {
                const Point a = p.path[s], b = p.path[s + 1 < p.path.size() ? s + 1 : s];
                for (int k = 0; k <= kSteps; ++k) {
                    const int x = a.x + (b.x - a.x) * k / kSteps,
                              y = a.y + (b.y - a.y) * k / kSteps;
                    for (const Block& block : c.blocks)
                        if (std::abs(block.x - x) < (block.sx + p.width) / 2 &&
                            y - kPieceHeight / 2 < block.y + block.sy / 2 + 20)
                            return false;
                }
            }
    return true;
}

std::optional<Composition> Compose(GeneratorRandom& rng, double targetMs, int maxGroups) {
    Composition c;
    const int roll = rng.Range(0, 99);
    const int groups = std::min(maxGroups, roll < 40 ? 1 : roll < 82 ? 2 : 3);
    // Heights: one group anywhere in the band, several on levels a unit or more apart so
    // their pieces never pass through each other.
    std::vector<int> heights;
    if (groups == 1)
        heights = {rng.Range(28, 42) * 10};
    else if (groups == 2)
        heights = {rng.Range(26, 32) * 10, rng.Range(40, 46) * 10};
    else
        heights = {rng.Range(22, 25) * 10, rng.Range(33, 36) * 10, rng.Range(44, 46) * 10};

    const bool mixedWidths = groups > 1 && rng.Chance(30);
    const bool twoSpeeds = groups > 1 && rng.Chance(35);
    const int quick = rng.Range(0, groups - 1);
    constexpr std::array<int, 5> kWidths{60, 80, 100, 130, 160};

    const int margin = 20;
    const int laneWidth = (2 * (kHalfView - margin) - (groups - 1) * margin) / groups;
    // Which height each lane's group travels at: drawn, then the lowest obstacles get the
    // lowest paths where that helps.
    std::vector<int> order(static_cast<size_t>(groups));
    for (int i = 0; i < groups; ++i) order[static_cast<size_t>(i)] = i;
    for (int i = groups - 1; i > 0; --i)
        std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(rng.Range(0, i))]);

    std::vector<int> tops;
    for (int i = 0; i < groups; ++i) {
        Group g;
        g.speed = twoSpeeds && i != quick ? 2 : 1;
        c.groups.push_back(g);
        tops.push_back(groups == 1 ? rng.Range(-1, 0) * 50 : rng.Range(-2, 2) * 50);
    }
    for (int i = 0; i < groups; ++i) {
        const int x0 = -kHalfView + margin + i * (laneWidth + margin);
        Lane lane{x0, x0 + laneWidth, tops[static_cast<size_t>(i)],
                  mixedWidths ? kWidths[static_cast<size_t>(rng.Range(0, 4))] : 100};
        const int y = heights[static_cast<size_t>(order[static_cast<size_t>(i)])];
        int clearY = kPathLow;
        if (!ComposeLane(rng, lane, targetMs, i, y, groups == 1, c, clearY)) return std::nullopt;
        for (const Piece& p : c.groups[static_cast<size_t>(i)].pieces)
            for (const Point& pt : p.path)
                if (pt.y < clearY || pt.y > kPathHigh) return std::nullopt;
    }
    if (!ClearOfBlocks(c)) return std::nullopt;
    if (groups > 1) c.Use(Mechanic::SeveralGroups);
    if (twoSpeeds) c.Use(Mechanic::TwoSpeeds);
    if (std::adjacent_find(tops.begin(), tops.end(), std::not_equal_to<>()) != tops.end())
        c.Use(Mechanic::Stairs);
    int narrow = 1000, broad = 0;
    for (const Group& g : c.groups)
        for (const Piece& p : g.pieces)
            narrow = std::min(narrow, p.width), broad = std::max(broad, p.width);
    if (broad > narrow) c.Use(Mechanic::BroadAndSlim);
    for (const Group& g : c.groups)
        if (g.pieces.size() > 1) c.Use(Mechanic::SeveralTurns);
    // Each level teaches one thing or combines two, as the shipped ones past the first few do:
    // a lone pit or shelf is a level the player has already played.
    if (std::count(c.used.begin(), c.used.end(), true) < kMinMechanics) return std::nullopt;
    return c;
}

// The first base pass time to try: each group's window is about its slack over its speed.
int FirstBase(const Composition& c, double targetMs) {
    double frames = kMaxPassFrames;
    const double share = c.groups.size() > 1 ? 1.6 : 1.1;
    for (const Group& g : c.groups) {
        const double seconds = targetMs / 1000.0 * share * std::max(1, g.passLength) /
                               std::max(1, g.slack) / (g.doubled ? 2.0 : 1.0);
        frames = std::min(frames, seconds * kFramesPerSecond / g.speed);
    }
    return Clamp(static_cast<int>(std::lround(frames)), kMinPassFrames, kMaxPassFrames / 2);
}

std::string Write(const Composition& c, int level, int base) {
    const bool oneGround = c.grounds.size() == 1;
    std::vector<Json> children;
    auto block = [](const Block& b, Colour colour, const char* texture) {
        return Json::Obj({{"name", Json::Str(b.name)},
                          {"position", Vec3(b.x, b.y, 0)},
                          {"scale", Vec3(b.sx, b.sy, 100)},
                          {"components", Json::Arr({Type("XItemObstacle"), Type("BoxCollider"),
                                                    Material(colour, texture, false)})}});
    };
    size_t written = 0;
    for (size_t i = 0; i < c.grounds.size(); ++i) {
        const Ground& g = c.grounds[i];
        const int centre = (g.x0 + g.x1) / 2, width = g.x1 - g.x0;
        Colour colour = kOnlyGround;
        if (!oneGround)
            for (const Group& group : c.groups)
                if (group.ground == static_cast<int>(i)) colour = group.colours.ground;
        // The ground's own frame is the groups' along x, so pieces landing side by side are
        // judged in one frame; a child draws it at its size.
        children.push_back(Json::Obj(
            {{"name", Json::Str(g.name)},
             {"id", Json::Str(g.name)},
             {"position", Vec3(0, g.top - 50, 0)},
             {"components",
              Json::Arr({Type("XGround"), Json::Obj({{"type", Json::Str("BoxCollider")},
                                                     {"m_center", Vec3(centre, 0, 0)},
                                                     {"m_size", Vec3(width, 100, 100)}})})},
             {"children",
              Json::Arr({Json::Obj(
                  {{"name", Json::Str(g.name + "Surface")},
                   {"position", Vec3(centre, 0, 0)},
                   {"scale", Vec3(width, 100, 100)},
                   {"components", Json::Arr({Material(colour, "tex/ground", false)})}})})}}));
        for (; written < c.blocksAfter[i]; ++written)
            children.push_back(block(c.blocks[written], kObstacle, "tex/obstacle"));
    }
    children.push_back(block({"Floor", 0, kFloorY, 2 * kHalfView, 100}, kFloor, "tex/floor"));
    int number = 0;
    for (size_t index = 0; index < c.groups.size(); ++index) {
        const Group& g = c.groups[index];
        const Colour tint = g.colours.piece;
        std::vector<Json> pieces;
        for (const Piece& p : g.pieces) {
            std::vector<Json> points;
            for (const Point& pt : p.path) points.push_back(Vec3(pt.x, pt.y, 0));
            pieces.push_back(Json::Obj(
                {{"name", Json::Str("Piece" + std::to_string(++number))},
                 {"position", Vec3(p.path.front().x, p.path.front().y, 0)},
                 {"scale", Vec3(p.width, kPieceHeight, 100)},
                 {"components",
                  Json::Arr({Json::Obj({{"type", Json::Str("XItemUp")},
                                        {"m_paths", Json::Arr(std::move(points))},
                                        {"m_totalTime", Json::Raw(PassSeconds(base * g.speed))}}),
                             Type("BoxCollider"), Material(tint, "tex/piece", true),
                             Type("XItemMaterial")})}}));
        }
        const std::string groundName = c.grounds[static_cast<size_t>(g.ground)].name;
        children.push_back(Json::Obj(
            {{"name", Json::Str(LaneName(static_cast<int>(index), c))},
             {"components",
              Json::Arr({Json::Obj({{"type", Json::Str("XItemGroup")},
                                    {"m_ground", Json::Obj({{"ref", Json::Str(groundName)}})}})})},
             {"children", Json::Arr(std::move(pieces))}}));
    }
    Json root =
        Json::Obj({{"name", Json::Str("Map" + std::to_string(level))},
                   {"components", Json::Arr({Json::Obj({{"type", Json::Str("XMap")},
                                                        {"m_appearTime", Json::Raw("0.7")},
                                                        {"m_disappearTime", Json::Raw("0.3")}})})},
                   {"children", Json::Arr(std::move(children))}});
    std::string out;
    Write(root, 0, "", "", out);
    return out;
}

// Every piece stands out from the band of the background it travels across; a background
// that cannot be read cannot be judged and holds nothing back.
bool TintsStandOut(const engine::Template& level, int number) {
    const ContrastRule::Band band = ContrastRule::BackgroundBand(number);
    if (!band.found) return true;
    for (const PieceTint& tint : PieceTints(level))
        if (!ContrastRule::Passes(ContrastRule::PieceContrast(tint, band))) return false;
    return true;
}

// The colour sets a level over background `number` may take: each set's pieces darkened (over
// a bright picture) or paled (over a dark one) a step at a time until they stand out, and
// kept only when its groups are still told apart.
struct ColourPlan {
    std::vector<std::vector<Pair>> palettes;
    int MaxGroups() const {
        size_t most = 1;
        for (const auto& p : palettes) most = std::max(most, p.size());
        return static_cast<int>(most);
    }
};

ColourPlan PlanColours(int number) {
    // The textures' mean colours, from one white piece over one white ground.
    Composition probe;
    probe.grounds.push_back({"Ground", -100, 100, 0});
    probe.blocksAfter.push_back(0);
    Group white;
    white.colours = {{1000, 1000, 1000}, {1000, 1000, 1000}};
    white.pieces.push_back({100, {{0, 300}}});
    probe.groups.push_back(white);
    probe.groups.push_back(white);
    probe.grounds.push_back({"GroundRight", 200, 400, 0});
    probe.blocksAfter.push_back(0);
    probe.groups[1].ground = 1;
    auto tmpl = engine::Template::Parse(Write(probe, number, 60), "probe");
    glm::dvec3 pieceMean(1.0), groundMean(1.0);
    if (auto tints = PieceTints(*tmpl); !tints.empty())
        pieceMean = {tints[0].shownR, tints[0].shownG, tints[0].shownB};
    if (auto groups = GroupColours::Groups(*tmpl); !groups.empty()) groundMean = groups[0].ground;

    const ContrastRule::Band band = ContrastRule::BackgroundBand(number);
    const bool bright = BrightBackground(number);
    auto drawn = [](Colour c, glm::dvec3 mean) {
        return glm::dvec3(c.r / 1000.0, c.g / 1000.0, c.b / 1000.0) * mean;
    };
    ColourPlan plan;
    for (const std::vector<Pair>& palette : Palettes()) {
        std::vector<Pair> usable;
        std::vector<GroupColours::Group> judged;
        for (const Pair& pair : palette) {
            Pair p = pair;
            for (int step = 0; step < 4 && band.found; ++step) {
                const glm::dvec3 shown = drawn(p.piece, pieceMean);
                PieceTint tint;
                tint.shownR = static_cast<float>(shown.r);
                tint.shownG = static_cast<float>(shown.g);
                tint.shownB = static_cast<float>(shown.b);
                if (ContrastRule::Passes(ContrastRule::PieceContrast(tint, band))) break;
                auto channel = [bright](int v) { return bright ? v * 3 / 4 : v + (1000 - v) / 3; };
                p.piece = {channel(p.piece.r), channel(p.piece.g), channel(p.piece.b)};
            }
            usable.push_back(p);
            judged.push_back({"", drawn(p.piece, pieceMean), drawn(p.ground, groundMean)});
        }
        if (GroupColours::Judge(judged).Passes()) plan.palettes.push_back(usable);
    }
    return plan;
}

// Colours for a composition's groups: a set of the plan's large enough for them, its members
// in a drawn order; a lone group's ground is green, as the shipped levels' only grounds are.
bool PaintGroups(GeneratorRandom& rng, const ColourPlan& plan, Composition& c) {
    std::vector<const std::vector<Pair>*> fitting;
    for (const auto& p : plan.palettes)
        if (p.size() >= c.groups.size()) fitting.push_back(&p);
    if (fitting.empty()) return false;
    std::vector<Pair> set = *fitting[static_cast<size_t>(rng.Range(0, int(fitting.size()) - 1))];
    for (int i = int(set.size()) - 1; i > 0; --i)
        std::swap(set[static_cast<size_t>(i)], set[static_cast<size_t>(rng.Range(0, i))]);
    for (size_t i = 0; i < c.groups.size(); ++i) c.groups[i].colours = set[i];
    if (c.groups.size() == 1) c.groups[0].colours.ground = kOnlyGround;
    return true;
}

// Every piece stands out from its background and the groups are told apart, as the checker
// judges the shipped levels.
bool ColoursPass(const engine::Template& level, int number) {
    return TintsStandOut(level, number) &&
           GroupColours::Judge(GroupColours::Groups(level)).Passes();
}

// Every turn leaves at least five frames: a narrower window is luck, not skill.
constexpr double kMinWindowMs = 80.0;

}  // namespace

std::optional<GeneratedLevel> GenerateLevel(const GeneratorOptions& options) {
    GeneratorRandom rng(options.seed);
    GeneratedLevel level;
    const double target = options.targetWindowMs;
    ProofOptions prove;
    prove.minWindowMs = kMinWindowMs;
    prove.jobs = options.jobs;
    prove.inProcess = options.inProcess;
    const ColourPlan colours = PlanColours(options.levelNumber);
    for (int attempt = 0; attempt < options.maxCompositions; ++attempt) {
        ++level.compositions;
        std::optional<Composition> c = Compose(rng, target, colours.MaxGroups());
        if (!c || !PaintGroups(rng, colours, *c)) continue;
        // The colours do not change with the timing, so they are judged once.
        if (!ColoursPass(*engine::Template::Parse(Write(*c, options.levelNumber, 1), "colours"),
                         options.levelNumber))
            continue;
        int base = FirstBase(*c, target);
        int slowest = 1;
        for (const Group& g : c->groups) slowest = std::max(slowest, g.speed);
        // The window scales with the pass times: a few rounds bring it to the target.
        for (int round = 0; round < 4; ++round) {
            std::string text = Write(*c, options.levelNumber, base);
            std::shared_ptr<engine::Template> tmpl = engine::Template::Parse(
                text, "Map" + std::to_string(options.levelNumber) + ".json");
            Proof proof = Prove(*tmpl, prove);
            ++level.checks;
            const CheckResult& r = proof.check;
            if (!r.winnable || r.turns.empty() || !proof.notes.empty()) break;
            const double narrowest = proof.narrowestMs;
            if (proof.proven && std::fabs(narrowest - target) <= options.tolerance * target) {
                level.json = std::move(text);
                level.proof = std::move(proof.check);
                for (int m = 0; m < kMechanicCount; ++m)
                    if (c->used[static_cast<size_t>(m)])
                        level.mechanics.push_back(static_cast<Mechanic>(m));
                return level;
            }
            const int next = Clamp(static_cast<int>(std::lround(base * target / narrowest)),
                                   kMinPassFrames, kMaxPassFrames / slowest);
            if (next == base) break;
            base = next;
        }
    }
    return std::nullopt;
}

int GenerateLevels(int count, uint64_t seed, double targetMs, const std::filesystem::path& folder,
                   int jobs, bool inProcess, std::ostream& out, std::ostream& errors) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        errors << "tapfall-levelcheck: cannot make the folder " << folder.string() << ": "
               << ec.message() << "; give --out a folder that can be written\n";
        return 1;
    }
    int status = 0;
    for (int i = 0; i < count; ++i) {
        GeneratorOptions options;
        options.seed = LevelSeed(seed, i);
        options.targetWindowMs = targetMs;
        options.levelNumber = i + 1;
        options.jobs = jobs;
        options.inProcess = inProcess;
        const auto started = std::chrono::steady_clock::now();
        std::optional<GeneratedLevel> level = GenerateLevel(options);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const std::string name = "Map" + std::to_string(i + 1) + ".json";
        if (!level) {
            errors << engine::Format(
                "{0}: no level proven within {1} % of {2:f0} ms in {3} compositions ({4:f2} s); "
                "try another seed or a target nearer the shipped levels' (117 to 1017 ms)\n",
                name, options.tolerance * 100, targetMs, options.maxCompositions, seconds);
            status = 1;
            continue;
        }
        std::ofstream file(folder / name, std::ios::binary | std::ios::trunc);
        file << level->json;
        file.close();
        if (!file) {
            errors << "tapfall-levelcheck: cannot write " << (folder / name).string()
                   << "; check that the folder is writable\n";
            return 1;
        }
        std::string mechanics;
        for (Mechanic m : level->mechanics)
            mechanics += (mechanics.empty() ? "" : ", ") + std::string(MechanicName(m));
        out << engine::Format(
            "{0}: narrowest window {1:f0} ms (target {2:f0}), {3} turns, {4} mechanics ({5}); "
            "{6} compositions, {7} proofs, {8:f2} s\n",
            name, level->NarrowestMs(), targetMs, level->proof.turns.size(),
            level->mechanics.size(), mechanics, level->compositions, level->checks, seconds);
    }
    return status;
}

}  // namespace levelcheck
