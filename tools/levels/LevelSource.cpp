/*
 * Reads the designer's line-based text into LevelSource and TrafficSource records. Each Parse
 * takes the text line by line, cuts off the comment, hands the rest to a Words cursor and lets the
 * first word decide how the others are read. A complaint is thrown from wherever it is found and
 * caught at the end of the same Parse, which stores the message in `error` and returns nothing, so
 * a half-filled level does not get out. Names of groups and lanes are looked up while reading, so
 * those lines must come before the ones that use them; bridge names are looked up after the last
 * line.
 */
#include "tools/levels/LevelSource.h"

#include <cstdlib>
#include <sstream>

namespace Korvane::Levels {
namespace {

// One line's words, with a cursor and the means to say what is wrong.
class Words {
public:
    // Only whitespace separates words, so "1, 2" is two words and fails as a point, and a ':' is
    // recognised only when blanks stand around it.
    Words(const std::string& line, std::string where) : _where(std::move(where)) {
        std::istringstream in(line);
        std::string w;
        while (in >> w) _words.push_back(w);
    }
    bool done() const { return _at >= _words.size(); }
    // Valid only while done() is false, since the index is not checked here as it is in next().
    const std::string& peek() const { return _words[_at]; }
    // `what` only names the expected word in the message; it is not compared with the word read.
    // Callers that need a fixed word compare the result themselves.
    std::string next(const char* what) {
        if (done()) Fail(std::string("missing ") + what);
        return _words[_at++];
    }
    // strtof stops at the first character it cannot use, so `end` shows both failures: still at
    // the start means no number at all, short of the terminator means trailing text, as in "3x".
    float number(const char* what) {
        const std::string w = next(what);
        char* end = nullptr;
        const float v = std::strtof(w.c_str(), &end);
        if (end == w.c_str() || *end != '\0') Fail(std::string(what) + " '" + w + "' is not a number");
        return v;
    }
    // Base 10 reads "010" as ten, and "4.5" fails at its dot. A minus sign is accepted, so lower
    // limits are up to the caller.
    int whole(const char* what) {
        const std::string w = next(what);
        char* end = nullptr;
        const long v = std::strtol(w.c_str(), &end, 10);
        if (end == w.c_str() || *end != '\0') Fail(std::string(what) + " '" + w + "' is not a whole number");
        return static_cast<int>(v);
    }
    // Splits at the first comma and wants each half used up completely: "1.5,-2" gives {1.5, -2},
    // while "1,2,3" fails because its second half is "2,3".
    Vec2 point(const char* what) {
        const std::string w = next(what);
        const auto comma = w.find(',');
        char* end = nullptr;
        if (comma != std::string::npos) {
            const std::string xs = w.substr(0, comma), ys = w.substr(comma + 1);
            const float x = std::strtof(xs.c_str(), &end);
            if (end != xs.c_str() && *end == '\0') {
                const float y = std::strtof(ys.c_str(), &end);
                if (end != ys.c_str() && *end == '\0') return {x, y};
            }
        }
        Fail(std::string(what) + " '" + w + "' is not a point x,y");
        return {};
    }
    // Equal bounds pass, so "3 3" gives a fixed value; "0 5" and "5 3" are refused.
    Range range(const char* what) {
        Range r;
        r.min = number(what);
        r.max = number(what);
        if (r.min <= 0 || r.max < r.min) Fail(std::string(what) + " needs 0 < MIN <= MAX");
        return r;
    }
    // Points after a ':' to the end of the line.
    std::vector<Vec2> points(size_t atLeast) {
        // Takes every word that is left, so points must end their line, and a stray word after
        // them is reported as a bad point.
        std::vector<Vec2> out;
        while (!done()) out.push_back(point("point"));
        if (out.size() < atLeast) Fail("needs at least " + std::to_string(atLeast) + " points after ':'");
        return out;
    }
    // Must throw the type that both Parse functions catch. As it does not return, the checks above
    // it need no else branch.
    [[noreturn]] void Fail(const std::string& what) const { throw std::runtime_error(_where + ": " + what); }

private:
    std::vector<std::string> _words;
    size_t _at = 0;
    std::string _where;
};

// "ground #9BD77E # grass" is cut before the second '#', because the first is followed by a 9. For
// the same reason "#note" is no comment and stays in the line as a word.
std::string StripComment(const std::string& line) {
    // A comment is a '#' at the start of a line or after a blank, followed by
    // a blank or the line's end; "#9BD77E" is a colour.
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t') &&
            (i + 1 == line.size() || line[i + 1] == ' ' || line[i + 1] == '\t'))
            return line.substr(0, i);
    return line;
}

} // namespace

// The pointer leads into `lanes` and holds only until that list grows; Parse uses it just as a yes
// or no.
const LaneSource* LevelSource::Lane(const std::string& name) const {
    for (const auto& l : lanes)
        if (l.name == name) return &l;
    return nullptr;
}
// Where two groups share a name, the first one written is found.
const GroupSource* LevelSource::Group(const std::string& name) const {
    for (const auto& g : groups)
        if (g.name == name) return &g;
    return nullptr;
}
const BridgeSource* LevelSource::Bridge(const std::string& name) const {
    for (const auto& b : bridges)
        if (b.name == name) return &b;
    return nullptr;
}

// Keywords that do not appear leave the defaults of LevelSource in place. A repeated single-value
// line such as 'cars' overwrites the earlier one, while groups, lanes and the other lists grow in
// the order of the text.
std::optional<LevelSource> LevelSource::Parse(const std::string& text, const std::string& file, std::string& error) {
    LevelSource level;
    level.file = file;
    std::istringstream in(text);
    std::string raw;
    int lineNumber = 0;
    try {
        while (std::getline(in, raw)) {
            // Counted before blank lines are skipped, so messages give the line as an editor shows
            // it.
            ++lineNumber;
            const std::string line = StripComment(raw);
            Words w(line, file + ":" + std::to_string(lineNumber));
            // A blank or comment-only line has no words and must be skipped before a keyword is
            // demanded.
            if (w.done()) continue;
            const std::string key = w.next("keyword");
            if (key == "level") {
                level.number = w.whole("level number");
                // 0 marks a missing 'level' line in the check after the loop, so it cannot be
                // allowed as a number.
                if (level.number < 1) w.Fail("level number must be 1 or more");
            } else if (key == "city") {
                level.city = w.next("city key");
            } else if (key == "cars") {
                level.cars = w.whole("cars");
                if (level.cars < 1) w.Fail("cars must be 1 or more");
            } else if (key == "traffic") {
                level.traffic = w.next("traffic name");
            } else if (key == "ground") {
                level.ground = w.next("ground colour");
                // These are the two conditions Hex tests as well, so a colour that passes here
                // does not get its magenta fallback.
                if (level.ground.size() != 7 || level.ground[0] != '#') w.Fail("ground colour must be #RRGGBB");
            } else if (key == "decor") {
                level.decor = w.whole("decor count");
            } else if (key == "group") {
                GroupSource g;
                g.name = w.next("group name");
                if (w.next("'delay'") != "delay") w.Fail("group needs 'delay MIN MAX'");
                g.delay = w.range("delay");
                level.groups.push_back(g);
            } else if (key == "lane") {
                LaneSource l;
                l.line = lineNumber;
                l.name = w.next("lane name");
                // Lights refer to lanes by name and Lane() finds only the first match, so a second
                // lane of that name could not be reached.
                if (level.Lane(l.name)) w.Fail("a second lane named '" + l.name + "'");
                // Options may come in any order up to the lone ':'. "lane a tint radius 2 : 0,0
                // 0,5" sets the tint, then the radius, then reads two points. A line without ':'
                // runs out of words and fails in next(), which ends the loop.
                for (;;) {
                    const std::string opt = w.next("':' and the lane's points");
                    if (opt == ":") break;
                    if (opt == "tint") l.tint = true;
                    else if (opt == "group") l.group = w.next("group name");
                    else if (opt == "delay") l.delay = w.range("delay");
                    else if (opt == "radius") l.radius = w.number("radius");
                    else if (opt == "over") l.over = w.next("bridge name");
                    else w.Fail("unknown lane option '" + opt + "'");
                }
                l.points = w.points(2);
                if (!l.group.empty() && !level.Group(l.group)) w.Fail("no group named '" + l.group + "' before this line");
                level.lanes.push_back(l);
            } else if (key == "light") {
                LightSource s;
                s.line = lineNumber;
                s.lane = w.next("lane name");
                if (!level.Lane(s.lane)) w.Fail("no lane named '" + s.lane + "' before this line");
                while (!w.done()) {
                    const std::string opt = w.next("option");
                    if (opt == "double") s.doubleTap = true;
                    else if (opt == "at") s.at = w.number("stop distance");
                    else w.Fail("unknown light option '" + opt + "'");
                }
                level.lights.push_back(s);
            } else if (key == "bridge") {
                BridgeSource b;
                b.line = lineNumber;
                b.name = w.next("bridge name");
                if (w.next("':'") != ":") w.Fail("bridge needs ': x,y x,y'");
                const auto pts = w.points(2);
                // points(2) has already refused fewer than two, so this catches a third point and
                // both indices below exist.
                if (pts.size() != 2) w.Fail("a bridge is one straight deck: two points");
                b.from = pts[0];
                b.to = pts[1];
                level.bridges.push_back(b);
            } else if (key == "train" || key == "tram" || key == "planes" || key == "crossing") {
                HazardSource h;
                h.line = lineNumber;
                h.kind = key == "train"    ? HazardSource::Kind::Train
                         : key == "tram"   ? HazardSource::Kind::Tram
                         : key == "planes" ? HazardSource::Kind::Planes
                                           : HazardSource::Kind::Crossing;
                h.name = w.next("name");
                // {0, 0} is a legal position, so a flag has to record that a place was given.
                bool placed = false;
                while (!w.done()) {
                    const std::string opt = w.next("option");
                    if (opt == "delay") h.delay = w.range("delay");
                    else if (opt == "speed") h.speed = w.number("speed");
                    else if (opt == "seconds") h.seconds = w.number("seconds");
                    else if (opt == "at") {
                        h.at = w.point("position");
                        placed = true;
                    } else if (opt == "angle") h.angle = w.number("angle");
                    else if (opt == ":" && h.kind == HazardSource::Kind::Tram) {
                        // points() reads to the end of the line, so a tram's options must stand
                        // before the ':'.
                        h.points = w.points(2);
                        placed = true;
                    } else w.Fail("unknown " + key + " option '" + opt + "'");
                }
                if (!placed) w.Fail(key + " needs " + (h.kind == HazardSource::Kind::Tram ? "': x,y ...'" : "'at x,y'"));
                level.hazards.push_back(h);
            } else if (key == "water" || key == "park" || key == "plaza") {
                AreaSource a;
                a.kind = key == "water" ? AreaSource::Kind::Water
                         : key == "park" ? AreaSource::Kind::Park
                                         : AreaSource::Kind::Plaza;
                if (w.next("':'") != ":") w.Fail(key + " needs ': x,y x,y x,y ...'");
                // Three points are the fewest that enclose an area.
                a.points = w.points(3);
                level.areas.push_back(a);
            } else if (key == "block" || key == "tree") {
                PropSource p;
                // A 'tree' line has no kind word, so none may be read for it: "tree 1,2" but
                // "block a 1,2".
                p.kind = key == "tree" ? "tree" : w.next("block kind");
                if (p.kind != "tree" && p.kind != "a" && p.kind != "b") w.Fail("block kind must be a or b");
                p.at = w.point("position");
                level.props.push_back(p);
            } else {
                w.Fail("unknown keyword '" + key + "'");
            }
            // Catches extra words after keywords that take a fixed number of them: "cars 16 20"
            // fails with unexpected '20'.
            if (!w.done()) w.Fail("unexpected '" + w.peek() + "'");
        }
        // From here on the whole text is judged, so messages name the file alone, except for a
        // bridge, where the lane's stored line is used.
        const std::string where = file + ": ";
        if (level.number == 0) throw std::runtime_error(where + "no 'level N' line");
        if (level.city.empty()) throw std::runtime_error(where + "no 'city KEY' line");
        bool counting = false;
        for (const auto& l : level.lanes) {
            counting = counting || !l.tint;
            // Checked only now so that a bridge may be written below the lanes that drive over it.
            if (!l.over.empty() && !level.Bridge(l.over))
                throw std::runtime_error(file + ":" + std::to_string(l.line) + ": no bridge named '" + l.over + "'");
        }
        // Also reached by a level with no lanes at all, since `counting` then stays false.
        if (!counting) throw std::runtime_error(where + "no lane whose cars count");
    } catch (const std::runtime_error& e) {
        // `error` is written only on failure; after a success it keeps its old text, so callers
        // must test the returned value.
        error = e.what();
        return std::nullopt;
    }
    return level;
}

// One mix per line: "traffic T main A other B 0.2" gives main "A" and the single pair B, 0.2. Text
// without any mix yields an empty list, not an error.
std::optional<std::vector<TrafficSource>> TrafficSource::Parse(const std::string& text, const std::string& file,
                                                               std::string& error) {
    std::vector<TrafficSource> out;
    std::istringstream in(text);
    std::string raw;
    int lineNumber = 0;
    try {
        while (std::getline(in, raw)) {
            ++lineNumber;
            Words w(StripComment(raw), file + ":" + std::to_string(lineNumber));
            if (w.done()) continue;
            if (w.next("keyword") != "traffic") w.Fail("each line is 'traffic NAME main PREFAB [other PREFAB WEIGHT]...'");
            TrafficSource t;
            t.name = w.next("name");
            if (w.next("'main'") != "main") w.Fail("'main PREFAB' comes first");
            t.main = w.next("main prefab");
            // Each pass uses three words, so a cut-off 'other' group fails in next() or number().
            while (!w.done()) {
                if (w.next("'other'") != "other") w.Fail("expected 'other PREFAB WEIGHT'");
                const std::string prefab = w.next("prefab");
                const float weight = w.number("weight");
                // Each weight is tested by itself, and both 0 and 1 are accepted.
                if (weight < 0 || weight > 1) w.Fail("weight must lie within 0..1");
                t.others.emplace_back(prefab, weight);
            }
            out.push_back(t);
        }
    } catch (const std::runtime_error& e) {
        error = e.what();
        return std::nullopt;
    }
    return out;
}

} // namespace Korvane::Levels
