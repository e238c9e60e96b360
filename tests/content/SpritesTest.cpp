// The shipped art and its animator controllers: every sprite asset names a
// picture that exists, is as large as the asset says and draws; the road
// tiles join without seams; the colour-blind lamps differ by shape; and the
// controllers load, show only sprites that exist and answer the state and
// trigger names the game's code uses.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Resources.h"
#include "engine/render/ImageLoader.h"
#include "engine/render/Material.h"
#include "engine/render/PixelImage.h"
#include "engine/render/Sprite.h"
#include "game/level/Constant.h"

namespace fs = std::filesystem;
using namespace Engine;
using Korvane::Constant;

namespace {

const std::string kSpriteExt = ".sprite.json";
const std::string kControllerExt = ".controller.json";

// The one sprite that is meant to draw nothing: the status icon of a car
// that simply drives.
const std::set<std::string> kBlankSprites{"sprites/status/none"};

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() > tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Resource paths ("sprites/cars/car_sedan") of every asset with `ext` below
// `folder` of the assets folder, sorted.
std::vector<std::string> AssetsBelow(const std::string& folder, const std::string& ext) {
    std::vector<std::string> out;
    const fs::path root = Paths::AssetsPath();
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder, ec)) {
        if (!entry.is_regular_file()) continue;
        const std::string rel = fs::relative(entry.path(), root).generic_string();
        if (EndsWith(rel, ext)) out.push_back(rel.substr(0, rel.size() - ext.size()));
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// What a light XML reading of an SVG file tells: enough to catch a file that
// is not well formed, and to read the root's size without librsvg.
struct SvgFacts {
    std::string error; // empty when the file is well formed
    std::string rootName;
    std::map<std::string, std::string> rootAttributes;
    std::set<std::string> elements;
    std::vector<std::string> references; // every href
};

bool NameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':' || c == '-' || c == '.';
}

SvgFacts ReadSvg(const std::string& text) {
    SvgFacts facts;
    std::vector<std::string> open;
    bool rootDone = false;
    size_t i = 0;
    auto fail = [&](const std::string& message) {
        facts.error = message + " (at byte " + std::to_string(i) + ")";
        return facts;
    };
    auto skipTo = [&](const char* end) {
        const size_t at = text.find(end, i);
        if (at == std::string::npos) return false;
        i = at + std::string(end).size();
        return true;
    };
    while (true) {
        const size_t lt = text.find('<', i);
        const std::string between = text.substr(i, lt == std::string::npos ? std::string::npos : lt - i);
        if (open.empty() && between.find_first_not_of(" \t\r\n") != std::string::npos)
            return fail("text outside the root element");
        if (lt == std::string::npos) break;
        i = lt;
        if (text.compare(i, 4, "<!--") == 0) {
            if (!skipTo("-->")) return fail("unterminated comment");
        } else if (text.compare(i, 2, "<?") == 0) {
            if (!skipTo("?>")) return fail("unterminated processing instruction");
        } else if (text.compare(i, 9, "<![CDATA[") == 0) {
            if (!skipTo("]]>")) return fail("unterminated CDATA");
        } else if (text.compare(i, 2, "<!") == 0) {
            if (!skipTo(">")) return fail("unterminated declaration");
        } else if (text.compare(i, 2, "</") == 0) {
            size_t j = i + 2;
            while (j < text.size() && NameChar(text[j])) ++j;
            const std::string name = text.substr(i + 2, j - i - 2);
            while (j < text.size() && std::isspace(static_cast<unsigned char>(text[j]))) ++j;
            if (j >= text.size() || text[j] != '>') return fail("malformed end tag </" + name + ">");
            if (open.empty() || open.back() != name)
                return fail("</" + name + "> closes " + (open.empty() ? std::string("nothing") : "<" + open.back() + ">"));
            open.pop_back();
            if (open.empty()) rootDone = true;
            i = j + 1;
        } else {
            size_t j = i + 1;
            while (j < text.size() && NameChar(text[j])) ++j;
            const std::string name = text.substr(i + 1, j - i - 1);
            if (name.empty()) return fail("a '<' that starts no tag");
            if (open.empty() && rootDone) return fail("a second root element <" + name + ">");
            const bool isRoot = open.empty();
            if (isRoot) facts.rootName = name;
            facts.elements.insert(name);
            std::set<std::string> seen;
            bool selfClosing = false;
            while (true) {
                while (j < text.size() && std::isspace(static_cast<unsigned char>(text[j]))) ++j;
                if (j >= text.size()) return fail("unterminated tag <" + name + ">");
                if (text.compare(j, 2, "/>") == 0) {
                    selfClosing = true;
                    j += 2;
                    break;
                }
                if (text[j] == '>') {
                    ++j;
                    break;
                }
                const size_t a = j;
                while (j < text.size() && NameChar(text[j])) ++j;
                const std::string attr = text.substr(a, j - a);
                if (attr.empty()) return fail("bad character in tag <" + name + ">");
                while (j < text.size() && std::isspace(static_cast<unsigned char>(text[j]))) ++j;
                if (j >= text.size() || text[j] != '=') return fail("attribute '" + attr + "' has no value");
                ++j;
                while (j < text.size() && std::isspace(static_cast<unsigned char>(text[j]))) ++j;
                if (j >= text.size() || (text[j] != '"' && text[j] != '\'')) return fail("attribute '" + attr + "' is not quoted");
                const char quote = text[j];
                const size_t end = text.find(quote, j + 1);
                if (end == std::string::npos) return fail("unterminated value of '" + attr + "'");
                const std::string value = text.substr(j + 1, end - j - 1);
                if (value.find('<') != std::string::npos) return fail("'<' inside the value of '" + attr + "'");
                if (!seen.insert(attr).second) return fail("attribute '" + attr + "' given twice");
                if (isRoot) facts.rootAttributes[attr] = value;
                if (attr == "href" || attr == "xlink:href") facts.references.push_back(value);
                j = end + 1;
            }
            if (selfClosing) {
                if (isRoot) rootDone = true;
            } else {
                open.push_back(name);
            }
            i = j;
        }
    }
    if (!open.empty()) return fail("<" + open.back() + "> is never closed");
    if (facts.rootName.empty()) return fail("no root element");
    return facts;
}

// A plain number with nothing after it; NaN otherwise.
double PlainNumber(const std::string& s) {
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    return (!s.empty() && end && *end == '\0') ? v : std::nan("");
}

std::vector<double> Numbers(const std::string& s) {
    std::vector<double> out;
    std::string token;
    std::istringstream in(s);
    while (in >> token) {
        std::string part;
        std::istringstream split(token);
        while (std::getline(split, part, ','))
            if (!part.empty()) out.push_back(PlainNumber(part));
    }
    return out;
}

// The rasterised picture of a sprite at its own size.
PixelImage Picture(const std::string& spritePath) {
    const auto sprite = Resources::Load<Sprite>(spritePath);
    if (!sprite) {
        ADD_FAILURE() << spritePath << ": sprite does not load";
        return {};
    }
    std::string error;
    auto image = ImageLoader::Load(Paths::AssetsPath() / sprite->texturePath, 1.0f, error);
    if (!image) {
        ADD_FAILURE() << spritePath << ": " << error;
        return {};
    }
    return *image;
}

// Largest difference of any channel (premultiplied RGBA) between two pixels.
int PixelDifference(const uint8_t* a, const uint8_t* b) {
    int worst = 0;
    for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(a[c]) - int(b[c])));
    return worst;
}

struct ContentFixture : ::testing::Test {
    void SetUp() override {
        Paths::SetAssetsPath(KORVANE_ASSETS_DIR);
        Resources::UnloadAll();
    }
    void TearDown() override { Resources::UnloadAll(); }
};

using Sprites = ContentFixture;

TEST_F(Sprites, EverySpriteAssetNamesItsOwnPictureAtItsTrueSize) {
    const auto sprites = AssetsBelow("sprites", kSpriteExt);
    ASSERT_FALSE(sprites.empty()) << "no sprite assets under " << (Paths::AssetsPath() / "sprites");
    for (const auto& path : sprites) {
        SCOPED_TRACE(path);
        Log::Capture log;
        const auto sprite = Resources::Load<Sprite>(path);
        ASSERT_TRUE(sprite) << (log.Entries().empty() ? std::string("no log") : log.Entries().back().text);

        // Each asset sits beside the SVG of the same name: a copied asset
        // still naming its neighbour's picture would draw the wrong thing.
        EXPECT_EQ(sprite->texturePath, path + ".svg");
        const fs::path file = Paths::AssetsPath() / sprite->texturePath;
        ASSERT_TRUE(fs::is_regular_file(file)) << file;

        SvgFacts svg = ReadSvg(ReadText(file));
        ASSERT_EQ(svg.error, "") << file;
        EXPECT_EQ(svg.rootName, "svg");
        const double width = PlainNumber(svg.rootAttributes["width"]);
        const double height = PlainNumber(svg.rootAttributes["height"]);
        ASSERT_TRUE(width > 0 && height > 0) << "width/height must be plain pixel numbers: '"
                                             << svg.rootAttributes["width"] << "' x '" << svg.rootAttributes["height"] << "'";
        ASSERT_TRUE(svg.rootAttributes.count("viewBox")) << "no viewBox";
        const auto box = Numbers(svg.rootAttributes["viewBox"]);
        ASSERT_EQ(box.size(), 4u) << "viewBox '" << svg.rootAttributes["viewBox"] << "'";
        ASSERT_TRUE(box[2] > 0 && box[3] > 0) << "viewBox '" << svg.rootAttributes["viewBox"] << "'";
        // A viewBox of another shape would be letterboxed inside the sprite.
        EXPECT_NEAR(box[2] / box[3], width / height, 1e-3 * width / height) << "viewBox shape differs from the size";

        EXPECT_FLOAT_EQ(sprite->pixelSize.x, static_cast<float>(width));
        EXPECT_FLOAT_EQ(sprite->pixelSize.y, static_cast<float>(height));
        std::string error;
        const auto librsvgSize = ImageLoader::ReadSize(file, error);
        ASSERT_TRUE(librsvgSize) << error;
        EXPECT_FLOAT_EQ(librsvgSize->x, sprite->pixelSize.x);
        EXPECT_FLOAT_EQ(librsvgSize->y, sprite->pixelSize.y);

        // All art is drawn at one scale so sizes stay comparable across the
        // map; only the status icons are packed three times denser, because
        // the car shows its icon at scale 3 and they must stay crisp there.
        EXPECT_FLOAT_EQ(sprite->pixelsPerUnit, path.rfind("sprites/status/", 0) == 0 ? 300.0f : 100.0f);
        EXPECT_TRUE(sprite->pivot.x >= 0 && sprite->pivot.x <= 1 && sprite->pivot.y >= 0 && sprite->pivot.y <= 1);

        // Text would depend on the fonts of the device, outside files on
        // where the game is installed.
        EXPECT_EQ(svg.elements.count("text"), 0u) << "draw letters as paths";
        for (const auto& ref : svg.references)
            EXPECT_TRUE(ref.rfind("#", 0) == 0) << "reference to '" << ref << "' outside the file";

        const auto image = ImageLoader::Load(file, 1.0f, error);
        ASSERT_TRUE(image) << error;
        int visible = 0;
        for (int y = 0; y < image->height(); ++y)
            for (int x = 0; x < image->width(); ++x) visible += image->pixel(x, y)[3] > 0;
        if (kBlankSprites.count(path)) EXPECT_EQ(visible, 0);
        else EXPECT_GT(visible, 0) << "draws nothing";
    }
}

TEST(SvgReading, CatchesFilesThatAreNotWellFormed) {
    const std::string good = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="5" viewBox="0 0 10 5">
  <!-- a <comment> -->
  <g fill="#fff"><rect x="0" y="0" width="1" height="1"/></g>
</svg>)";
    const SvgFacts facts = ReadSvg(good);
    EXPECT_EQ(facts.error, "");
    EXPECT_EQ(facts.rootAttributes.at("viewBox"), "0 0 10 5");
    EXPECT_EQ(facts.elements.count("rect"), 1u);

    const struct {
        const char* text;
        const char* expected;
    } broken[] = {
        {R"(<svg width="1"><g></svg>)", "</svg> closes <g>"},
        {R"(<svg width="1"><rect/>)", "<svg> is never closed"},
        {R"(<svg width=1></svg>)", "attribute 'width' is not quoted"},
        {R"(<svg width="1" width="2"></svg>)", "attribute 'width' given twice"},
        {R"(<svg></svg><svg></svg>)", "a second root element <svg>"},
        {R"(<svg><!-- open </svg>)", "unterminated comment"},
        {R"(oops<svg></svg>)", "text outside the root element"},
    };
    for (const auto& c : broken) {
        SCOPED_TRACE(c.text);
        EXPECT_NE(ReadSvg(c.text).error.find(c.expected), std::string::npos) << ReadSvg(c.text).error;
    }
}

// Tiles repeat along the road: their first and last columns (rows for the
// vertical axis) must match, or every joint shows a seam.
TEST_F(Sprites, RoadTilesRepeatWithoutSeams) {
    const struct {
        const char* sprite;
        bool alongX;
        bool alongY;
    } tiles[] = {
        {"sprites/road/road_1lane", true, false},       {"sprites/road/road_2lane", true, false},
        {"sprites/road/road_4lane", true, false},       {"sprites/road/bridge_2lane", true, false},
        {"sprites/road/bridge_shadow_2lane", true, false}, {"sprites/road/rail_straight", true, false},
        {"sprites/road/rail_crossing", true, false},    {"sprites/road/tram_rails", true, false},
        {"sprites/road/pavement", true, false},         {"sprites/road/grass", true, true},
    };
    for (const auto& t : tiles) {
        SCOPED_TRACE(t.sprite);
        const PixelImage img = Picture(t.sprite);
        ASSERT_FALSE(img.empty());
        if (t.alongX) {
            for (int y = 0; y < img.height(); ++y)
                ASSERT_LE(PixelDifference(img.pixel(0, y), img.pixel(img.width() - 1, y)), 8) << "row " << y;
        }
        if (t.alongY) {
            for (int x = 0; x < img.width(); ++x)
                ASSERT_LE(PixelDifference(img.pixel(x, 0), img.pixel(x, img.height() - 1)), 8) << "column " << x;
        }
    }
}

// The quarter turns are laid against straight tiles at both their ends; the
// cross-section at each end must be the straight tile's.
TEST_F(Sprites, CurvesMeetTheirStraightTiles) {
    const struct {
        const char* curve;
        const char* straight;
        int bottomStart; // where the straight's cross-section begins on the curve's bottom edge
    } joins[] = {
        {"sprites/road/road_curve_2lane", "sprites/road/road_2lane", 50},
        {"sprites/road/tram_rails_curve", "sprites/road/tram_rails", 100},
    };
    for (const auto& j : joins) {
        SCOPED_TRACE(j.curve);
        const PixelImage curve = Picture(j.curve);
        const PixelImage straight = Picture(j.straight);
        ASSERT_FALSE(curve.empty() || straight.empty());
        const int across = straight.height();
        ASSERT_LE(across, curve.height());
        ASSERT_LE(j.bottomStart + across, curve.width());
        int leftWorst = 0;
        int bottomWorst = 0;
        for (int k = 0; k < across; ++k) {
            const uint8_t* section = straight.pixel(0, k);
            leftWorst = std::max(leftWorst, PixelDifference(curve.pixel(0, k), section));
            bottomWorst = std::max(bottomWorst, PixelDifference(curve.pixel(j.bottomStart + k, curve.height() - 1), section));
        }
        EXPECT_LE(leftWorst, 48) << "left end";
        EXPECT_LE(bottomWorst, 48) << "bottom end";
    }
}

// Colour-blind players tell the lamps apart by outline, so the opaque
// shapes of the three lamps must differ, not only their colours.
TEST_F(Sprites, ColourBlindLampsDifferByShape) {
    const auto shape = [](const PixelImage& img) {
        std::vector<bool> mask;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) mask.push_back(img.pixel(x, y)[3] > 200);
        return mask;
    };
    // Share of the two shapes' combined area that only one of them covers.
    const auto shareDiffering = [](const std::vector<bool>& a, const std::vector<bool>& b) {
        size_t differ = 0;
        size_t either = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
            differ += a[i] != b[i];
            either += a[i] || b[i];
        }
        return static_cast<double>(differ) / static_cast<double>(std::max<size_t>(1, either));
    };
    const char* lamps[] = {"sprites/lights/lamp_red_cb", "sprites/lights/lamp_yellow_cb", "sprites/lights/lamp_green_cb"};
    std::vector<std::vector<bool>> shapes;
    for (const char* lamp : lamps) {
        const PixelImage img = Picture(lamp);
        ASSERT_FALSE(img.empty());
        shapes.push_back(shape(img));
    }
    for (size_t a = 0; a < shapes.size(); ++a)
        for (size_t b = a + 1; b < shapes.size(); ++b)
            EXPECT_GT(shareDiffering(shapes[a], shapes[b]), 0.1) << lamps[a] << " and " << lamps[b] << " share one outline";
}

// ---------------------------------------------------------------------------
// Animator controllers

using Controllers = ContentFixture;

std::shared_ptr<AnimatorController> LoadController(const std::string& path) {
    Log::Capture log;
    auto c = Resources::Load<AnimatorController>(path);
    if (!c) {
        std::string why;
        for (const auto& e : log.Entries()) why += e.text + "\n";
        ADD_FAILURE() << path << " does not load:\n" << why;
    }
    return c;
}

TEST_F(Controllers, EveryControllerLoadsAndShowsOnlySpritesThatExist) {
    const auto controllers = AssetsBelow("animations", kControllerExt);
    ASSERT_FALSE(controllers.empty());
    for (const auto& path : controllers) {
        SCOPED_TRACE(path);
        const auto c = LoadController(path);
        if (!c) continue;
        for (const auto& layer : c->layers())
            for (const auto& state : layer.states)
                for (const auto& track : state.tracks)
                    for (const auto& key : track.keys) {
                        if (track.property == AnimatorController::TrackProperty::Sprite) {
                            EXPECT_TRUE(Resources::Load<Sprite>(key.sprite))
                                << "state '" << state.name << "' shows missing sprite '" << key.sprite << "'";
                        }
                    }
    }
}

// The ids the game's code fires and plays, taken from its own constant
// table, so a renamed state or trigger in either place shows here.
TEST_F(Controllers, AnswerTheNamesTheGameUses) {
    using A = Constant::Animations;
    using Type = AnimatorController::ParameterType;
    const struct {
        const char* controller;
        std::vector<int32_t> triggers;
        std::vector<int32_t> states;
    } cases[] = {
        {"animations/TrafficLight", {A::Light_Red, A::Light_Yellow, A::Light_Green}, {}},
        {"animations/TrafficLightColorBlind", {A::Light_Red, A::Light_Yellow, A::Light_Green}, {}},
        {"animations/CarStatus",
         {A::CarStatus::Moving, A::CarStatus::Waiting, A::CarStatus::VIP, A::CarStatus::Tick},
         {A::CarStatus::Null, A::CarStatus::Crashed_Start}},
        {"animations/Diamond", {A::UI::UI_Cross}, {}},
        {"animations/ProgressBar", {}, {A::UI::Progress_Gain, A::UI::Progress_Lose}},
        {"animations/TrainLight", {A::TrainLight_Toggle}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.controller);
        const auto ctrl = LoadController(c.controller);
        if (!ctrl) continue;
        for (const int32_t id : c.triggers) {
            const int p = ctrl->FindParameter(id);
            ASSERT_GE(p, 0) << "no parameter with id " << id;
            EXPECT_EQ(ctrl->parameters()[static_cast<size_t>(p)].type, Type::Trigger);
        }
        for (const int32_t id : c.states) EXPECT_GE(ctrl->layers().at(0).FindState(id), 0) << "no state with id " << id;
    }
}

// Drives a controller on a real Animator and reads what it shows.
struct AnimatorRig {
    Runtime runtime;
    Animator* animator = nullptr;

    explicit AnimatorRig(const std::string& controller) {
        animator = GameObject::Create("animated")->AddComponent<Animator>();
        animator->SetRuntimeAnimatorController(LoadController(controller), false);
    }
    void Fire(int32_t trigger, float seconds = 0.02f) {
        animator->SetTrigger(trigger);
        Run(seconds);
    }
    void Run(float seconds) {
        for (float t = 0; t < seconds - 1e-6f; t += 0.02f) animator->Advance(0.02f);
    }
    bool In(std::string_view state) const { return animator->GetCurrentAnimatorStateInfo(0).IsName(state); }
    // The sprite the current state shows now ("" without a sprite track).
    std::string Shown() const {
        const auto* state = animator->GetCurrentState(0);
        if (!state) return "<no state>";
        const float clip = state->ClipTime(animator->GetCurrentAnimatorStateInfo(0).normalizedTime);
        for (const auto& track : state->tracks)
            if (track.property == AnimatorController::TrackProperty::Sprite) return track.SampleSprite(clip);
        return "";
    }
};

TEST_F(Controllers, TrafficLampFollowsTheLightAndKeepsItWhenSwappedForColourBlind) {
    using A = Constant::Animations;
    AnimatorRig rig("animations/TrafficLight");
    rig.Run(0.1f);
    EXPECT_TRUE(rig.In("Red"));
    EXPECT_EQ(rig.Shown(), "sprites/lights/lamp_red");

    rig.Fire(A::Light_Yellow);
    EXPECT_EQ(rig.Shown(), "sprites/lights/lamp_yellow");
    rig.Fire(A::Light_Green); // the double tap
    EXPECT_EQ(rig.Shown(), "sprites/lights/lamp_green");
    rig.Run(0.1f);
    const float greenTime = rig.animator->GetCurrentAnimatorStateInfo(0).normalizedTime;

    // The colour-blind switch while green: same lamp, same point of its animation.
    rig.animator->SetRuntimeAnimatorController(LoadController("animations/TrafficLightColorBlind"), true);
    EXPECT_TRUE(rig.In("Green"));
    EXPECT_FLOAT_EQ(rig.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, greenTime);
    EXPECT_EQ(rig.Shown(), "sprites/lights/lamp_green_cb");

    // Turning red resets every lamp trigger first, then fires "Red".
    rig.animator->ResetTrigger(A::Light_Yellow);
    rig.animator->ResetTrigger(A::Light_Green);
    rig.animator->ResetTrigger(A::Light_Red);
    rig.Fire(A::Light_Red, 1.0f);
    EXPECT_EQ(rig.Shown(), "sprites/lights/lamp_red_cb");
    rig.Fire(A::Light_Yellow);
    EXPECT_EQ(rig.Shown(), "sprites/lights/lamp_yellow_cb");
}

TEST_F(Controllers, StatusIconRunsThroughWaitingAngerAndCrash) {
    using S = Constant::Animations::CarStatus;
    AnimatorRig rig("animations/CarStatus");
    rig.animator->Play(S::Null);
    rig.Run(0.1f);
    EXPECT_EQ(rig.Shown(), "sprites/status/none");

    // The first patience stage fires "Waiting"; the clock fills over the
    // 9.9 s of the second stage and ends on the angry face.
    rig.Fire(S::Waiting);
    EXPECT_TRUE(rig.In("Waiting"));
    EXPECT_EQ(rig.Shown(), "sprites/status/wait_0");
    rig.Run(5.0f);
    EXPECT_EQ(rig.Shown(), "sprites/status/wait_2");
    rig.Run(5.0f);
    EXPECT_EQ(rig.Shown(), "sprites/status/angry");

    // Released: the icon goes back to showing nothing.
    rig.animator->ResetTrigger(S::Waiting);
    rig.Fire(S::Moving);
    EXPECT_EQ(rig.Shown(), "sprites/status/none");

    // A crash holds the burst, and a shrink tween finishing after the crash
    // ("Moving") must not clear it.
    rig.animator->Play(S::Crashed_Start);
    EXPECT_EQ(rig.Shown(), "sprites/status/crash");
    rig.Run(1.0f);
    rig.Fire(S::Moving, 0.5f);
    EXPECT_TRUE(rig.In("Crashed"));
    EXPECT_EQ(rig.Shown(), "sprites/status/crash");

    // Handed out again by the pool: back to nothing, then the finish tick.
    rig.animator->Play(S::Null);
    rig.Run(0.1f);
    rig.Fire(S::Tick);
    EXPECT_EQ(rig.Shown(), "sprites/status/tick");

    rig.animator->Play(S::Null);
    rig.Fire(S::VIP);
    EXPECT_EQ(rig.Shown(), "sprites/status/vip");
}

TEST_F(Controllers, TrainLightsToggleAndDiamondsCross) {
    AnimatorRig lights("animations/TrainLight");
    lights.Run(0.1f);
    EXPECT_EQ(lights.Shown(), "sprites/hazards/train_light_off");
    lights.Fire(Constant::Animations::TrainLight_Toggle);
    std::set<std::string> flashes;
    for (int i = 0; i < 40; ++i) {
        lights.Run(0.02f);
        flashes.insert(lights.Shown());
    }
    EXPECT_EQ(flashes, (std::set<std::string>{"sprites/hazards/train_light_on_a", "sprites/hazards/train_light_on_b"}));
    lights.Fire(Constant::Animations::TrainLight_Toggle);
    EXPECT_EQ(lights.Shown(), "sprites/hazards/train_light_off");

    AnimatorRig diamond("animations/Diamond");
    diamond.Run(0.1f);
    EXPECT_EQ(diamond.Shown(), "sprites/ui/diamond");
    diamond.Fire(Constant::Animations::UI::UI_Cross, 1.0f);
    EXPECT_EQ(diamond.Shown(), "sprites/ui/diamond_crossed");
}

} // namespace

// ---------------------------------------------------------------------------
// The car shadow's material: a soft drop shadow that is densest at the car
// and fades out along its length, not a flat bar. The shadow mesh runs
// texture v from 0 at the car to 1 at its far edge, and the picture's bottom
// row is v = 0.

TEST_F(Sprites, CarShadowFadesAwayFromTheCarAndAtItsSides) {
    const auto material = Resources::Load<Material>("prefabs/cars/CarShadow");
    ASSERT_TRUE(material);
    ASSERT_TRUE(material->mainTexture()) << "the shadow material has no texture: it would draw a flat bar";
    std::ifstream in(Paths::AssetsPath() / "prefabs/cars/CarShadow.mat.json");
    const auto json = nlohmann::json::parse(in);
    std::string error;
    const auto image = ImageLoader::Load(Paths::AssetsPath() / json.at("texture").get<std::string>(), 1.0f, error);
    ASSERT_TRUE(image) << error;
    const int w = image->width(), h = image->height();
    const auto alpha = [&](int x, int yFromTop) { return static_cast<int>(image->pixel(x, yFromTop)[3]); };

    const int mid = w / 2;
    EXPECT_GT(alpha(mid, h - 1), 200) << "dense at the car";
    EXPECT_LT(alpha(mid, 0), 10) << "gone at the far edge";
    for (int y = h - 2; y >= 0; --y) ASSERT_LE(alpha(mid, y), alpha(mid, y + 1) + 1) << "darker again at row " << y;
    EXPECT_LT(alpha(mid, h / 2), alpha(mid, h - 1) * 3 / 4) << "fades within its length, not only at the end";
    const int nearRow = h - 2;
    EXPECT_LT(alpha(0, nearRow), alpha(mid, nearRow) / 4) << "soft at the sides";
    EXPECT_LT(alpha(w - 1, nearRow), alpha(mid, nearRow) / 4) << "soft at the sides";
}
