// cases.h: the rows of the shared key and pointer tables (keys.tsv, pointer.tsv), read for any
// test of the game in plain C++17: the rules' test, the Qt test and the Windows driver read the same
// rows and turn each into their platform's events. A file that cannot be read, or a row that does
// not parse, throws std::runtime_error naming the file and the line.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace cases {

// ---- the key table

enum class State { Idle, Running, RunningMouse, RunningEnd, Box, BoxEnd, Stopped };
enum class KeyName { Space, Return, Enter, Tab, BackTab, Escape };
enum class Outcome { StartAtPress, StartAtRelease, End, CloseBox, FocusEnd, FocusStart, Nothing };

struct Modifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool system = false;
};

struct KeyRow {
    State state;
    KeyName key;
    Modifiers modifiers;  // as held around the key; BackTab holds Shift besides these
    int repeats;  // 0: pressed and let go; N: held down through N auto-repeats
    Outcome outcome;
    std::string text;  // the row as written, to name it
    int line;
};

// ---- the pointer table

enum class Action { Press, Release, Move, Ticks, Lost, Hold };
enum class Button { Left, Middle, Right, Back, Forward };

// A point from the balls' laid-out places: ball N's centre, a pixel of ball N's picture, or off.
struct Point {
    enum class Where { Centre, Pixel, Off, Off2 };
    Where where = Where::Off;
    int ball = 0;  // Centre and Pixel
    int x = 0, y = 0;  // Pixel: from the picture's top-left pixel
};

struct Step {
    Action action;
    Button button = Button::Left;  // Press and Release
    Point at;  // Press, Release and Move
    int ticks = 0;  // Ticks
};

struct PointerRow {
    std::vector<Step> steps;
    std::vector<int> clicks;  // the balls clicked, in order
    std::string text;
    int line;
};

// A point in the window's layout pixels. placeOf(n) gives ball n's place at rest: anything with
// left, top, width and height (the layout table's Rect).
struct Pixel {
    int x;
    int y;
};
template <typename PlaceOf>
Pixel pixelOf(const Point& p, PlaceOf placeOf) {
    switch (p.where) {
    case Point::Where::Centre: {
        const auto place = placeOf(p.ball);
        return {place.left + place.width / 2, place.top + place.height / 2};
    }
    case Point::Where::Pixel: {
        const auto place = placeOf(p.ball);
        return {place.left + p.x, place.top + p.y};
    }
    case Point::Where::Off:
    case Point::Where::Off2: break;
    }
    const auto first = placeOf(1);
    return {first.left - 4, first.top + first.height / 2 - (p.where == Point::Where::Off2 ? 40 : 0)};
}

// ---- names, for test output

inline const char* nameOf(State s) {
    switch (s) {
    case State::Idle: return "idle";
    case State::Running: return "running";
    case State::RunningMouse: return "running-mouse";
    case State::RunningEnd: return "running-end";
    case State::Box: return "box";
    case State::BoxEnd: return "box-end";
    case State::Stopped: return "stopped";
    }
    return "?";
}
inline const char* nameOf(KeyName k) {
    switch (k) {
    case KeyName::Space: return "Space";
    case KeyName::Return: return "Return";
    case KeyName::Enter: return "Enter";
    case KeyName::Tab: return "Tab";
    case KeyName::BackTab: return "BackTab";
    case KeyName::Escape: return "Escape";
    }
    return "?";
}
inline const char* nameOf(Outcome o) {
    switch (o) {
    case Outcome::StartAtPress: return "start-at-press";
    case Outcome::StartAtRelease: return "start-at-release";
    case Outcome::End: return "end";
    case Outcome::CloseBox: return "close-box";
    case Outcome::FocusEnd: return "focus-end";
    case Outcome::FocusStart: return "focus-start";
    case Outcome::Nothing: return "nothing";
    }
    return "?";
}

// ---- reading

namespace detail {

[[noreturn]] inline void fail(const std::string& path, int line, const std::string& what) {
    throw std::runtime_error(path + ":" + std::to_string(line) + ": " + what);
}

template <typename Enum, std::size_t N>
Enum pick(const std::string& word, const char* const (&names)[N], const std::string& path, int line,
          const char* what) {
    for (std::size_t i = 0; i < N; ++i) {
        if (word == names[i]) return static_cast<Enum>(i);
    }
    fail(path, line, std::string("no such ") + what + ": '" + word + "'");
}

inline std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// Each line that holds more than a comment, with its number.
// PATH is UTF-8 whatever the system's code page, as a checkout's folder may have Japanese in its
// name: opened by its UTF-16 name on Windows.
inline std::vector<std::pair<int, std::string>> rowsOf(const std::string& path) {
    std::ifstream in(std::filesystem::path(std::u8string(path.begin(), path.end())));
    if (!in) throw std::runtime_error(path + ": cannot be read");
    std::vector<std::pair<int, std::string>> rows;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string text = trim(line.substr(0, line.find('#')));
        if (!text.empty()) rows.emplace_back(number, text);
    }
    return rows;
}

inline int number(const std::string& word, const std::string& path, int line) {
    std::size_t used = 0;
    int value = 0;
    try {
        value = std::stoi(word, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != word.size()) fail(path, line, "not a number: '" + word + "'");
    return value;
}

inline Point pointOf(const std::string& word, const std::string& path, int line) {
    Point p;
    if (word == "off") return p;
    if (word == "off2") {
        p.where = Point::Where::Off2;
        return p;
    }
    const auto at = word.find('@');
    p.ball = number(word.substr(0, at), path, line);
    if (p.ball < 1 || p.ball > 9) fail(path, line, "no such ball: '" + word + "'");
    if (at == std::string::npos) {
        p.where = Point::Where::Centre;
        return p;
    }
    const std::string xy = word.substr(at + 1);
    const auto comma = xy.find(',');
    if (comma == std::string::npos) fail(path, line, "a pixel is N@X,Y: '" + word + "'");
    p.where = Point::Where::Pixel;
    p.x = number(xy.substr(0, comma), path, line);
    p.y = number(xy.substr(comma + 1), path, line);
    return p;
}

inline Step stepOf(const std::string& text, const std::string& path, int line) {
    std::istringstream words(text);
    std::string action, where, extra;
    words >> action >> where >> extra;
    if (!extra.empty()) fail(path, line, "one step is an action and a point: '" + text + "'");
    Step step{Action::Lost, Button::Left, Point{}, 0};
    const auto colon = action.find(':');
    const std::string verb = action.substr(0, colon);
    if (colon != std::string::npos) {
        if (verb != "press" && verb != "release") fail(path, line, "only a press or release names a button");
        static const char* const kButtons[] = {"left", "middle", "right", "back", "forward"};
        step.button = pick<Button>(action.substr(colon + 1), kButtons, path, line, "button");
    }
    if (verb == "lost" || verb == "hold") {
        if (!where.empty()) fail(path, line, verb + " takes no point");
        step.action = verb == "lost" ? Action::Lost : Action::Hold;
        return step;
    }
    if (where.empty()) fail(path, line, "'" + verb + "' needs a point or a number");
    if (verb == "ticks") {
        step.action = Action::Ticks;
        step.ticks = number(where, path, line);
        return step;
    }
    static const char* const kActions[] = {"press", "release", "move"};
    step.action = pick<Action>(verb, kActions, path, line, "step");
    step.at = pointOf(where, path, line);
    return step;
}

}  // namespace detail

inline std::vector<KeyRow> readKeys(const std::string& path) {
    static const char* const kStates[] = {"idle", "running", "running-mouse", "running-end",
                                          "box",  "box-end", "stopped"};
    static const char* const kKeys[] = {"Space", "Return", "Enter", "Tab", "BackTab", "Escape"};
    static const char* const kOutcomes[] = {"start-at-press", "start-at-release", "end",    "close-box",
                                            "focus-end",      "focus-start",      "nothing"};
    std::vector<KeyRow> rows;
    for (const auto& [line, text] : detail::rowsOf(path)) {
        std::istringstream words(text);
        std::string state, key, modifiers, repeats, outcome, extra;
        words >> state >> key >> modifiers >> repeats >> outcome >> extra;
        if (outcome.empty() || !extra.empty()) detail::fail(path, line, "a key row has five columns");
        KeyRow row{detail::pick<State>(state, kStates, path, line, "state"),
                   detail::pick<KeyName>(key, kKeys, path, line, "key"),
                   {},
                   detail::number(repeats, path, line),
                   detail::pick<Outcome>(outcome, kOutcomes, path, line, "outcome"),
                   text,
                   line};
        if (row.repeats < 0) detail::fail(path, line, "repeats is 0 or more");
        if (modifiers != "-") {
            std::istringstream names(modifiers);
            for (std::string name; std::getline(names, name, '+');) {
                if (name == "shift") {
                    row.modifiers.shift = true;
                } else if (name == "control") {
                    row.modifiers.control = true;
                } else if (name == "alt") {
                    row.modifiers.alt = true;
                } else if (name == "system") {
                    row.modifiers.system = true;
                } else {
                    detail::fail(path, line, "no such modifier: '" + name + "'");
                }
            }
        }
        rows.push_back(row);
    }
    if (rows.empty()) throw std::runtime_error(path + ": no rows");
    return rows;
}

inline std::vector<PointerRow> readPointer(const std::string& path) {
    std::vector<PointerRow> rows;
    for (const auto& [line, text] : detail::rowsOf(path)) {
        // The steps, then the clicks after the last space or tab.
        const auto split = text.find_last_of("\t ");
        if (split == std::string::npos) detail::fail(path, line, "a pointer row has steps and clicks");
        const std::string steps = detail::trim(text.substr(0, split)), clicks = text.substr(split + 1);
        PointerRow row{{}, {}, text, line};
        // Steps are separated by ", "; the comma inside a pixel (N@X,Y) has no space after it.
        for (std::size_t from = 0;;) {
            const auto end = steps.find(", ", from);
            row.steps.push_back(detail::stepOf(detail::trim(steps.substr(from, end - from)), path, line));
            if (end == std::string::npos) break;
            from = end + 2;
        }
        if (clicks != "-") {
            std::istringstream balls(clicks);
            for (std::string ball; std::getline(balls, ball, ',');) row.clicks.push_back(detail::number(ball, path, line));
        }
        rows.push_back(row);
    }
    if (rows.empty()) throw std::runtime_error(path + ": no rows");
    return rows;
}

}  // namespace cases
