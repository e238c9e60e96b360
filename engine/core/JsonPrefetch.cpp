/*
 * Reads and parses JSON files on one worker thread and holds each outcome until a reader collects
 * it. Start puts paths in a queue, Run works through them with the mutex released while it reads
 * and parses, and Take removes the finished entry from the result map. One mutex guards the queue,
 * the results, the set of asked paths and the follow callback. `_wake` tells the worker of new
 * work or a stop, and `_ready` tells Take and Finish that a file is done.
 */
#include "engine/core/JsonPrefetch.h"

#include <condition_variable>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <algorithm>

#include "engine/core/JsonLimits.h"

namespace Engine {
namespace {

struct Result {
    enum class State { Queued, Parsing, Done };
    State state = State::Queued;
    bool readable = false;
    std::string text;
    nlohmann::json json;
    std::exception_ptr error;
};

class Prefetcher {
public:
    // Destroying a std::thread that is still joinable ends the program, so the worker is joined
    // first.
    ~Prefetcher() { Reset(); }

    void Start(std::vector<std::filesystem::path> files, JsonPrefetch::Follow follow) {
        std::unique_lock lock(_mutex);
        for (auto& f : files) Queue(std::move(f));
        if (follow) _follow = std::move(follow);
        // The new thread blocks on the mutex in Run until Start lets go of it. Later calls find it
        // joinable and only wake it.
        if (!_worker.joinable() && !_queue.empty()) _worker = std::thread([this] { Run(); });
        _wake.notify_one();
    }

    std::optional<nlohmann::json> Take(const std::filesystem::path& file, const std::string& text) {
        std::unique_lock lock(_mutex);
        const auto it = _results.find(file.native());
        if (it == _results.end()) return std::nullopt;
        if (it->second.state == Result::State::Queued) {
            // Not begun yet: the reader is better off parsing it now than
            // waiting for the files before it.
            std::erase(_queue, file);
            // The path stays in `_asked`, so a later Start does not queue it again before a Reset.
            _results.erase(it);
            return std::nullopt;
        }
        // Waiting releases the mutex, which the worker needs to store its result. Files it adds
        // meanwhile leave `it` valid, as inserting into a std::map does not move other entries.
        _ready.wait(lock, [&] { return it->second.state == Result::State::Done; });
        Result r = std::move(it->second);
        _results.erase(it);
        // The texts are compared before any rethrow, so an error from older contents does not
        // reach a reader holding newer ones.
        if (!r.readable || r.text != text) return std::nullopt;
        if (r.error) std::rethrow_exception(r.error);
        return std::move(r.json);
    }

    void Finish() {
        std::unique_lock lock(_mutex);
        // An empty queue is not enough: the file being parsed has already left it and shows only
        // as Parsing in the results.
        _ready.wait(lock, [&] {
            if (!_queue.empty()) return false;
            for (const auto& [file, r] : _results)
                if (r.state != Result::State::Done) return false;
            return true;
        });
    }

    void Keep(const std::filesystem::path& file, std::string text, nlohmann::json json) {
        std::unique_lock lock(_mutex);
        if (!_asked.insert(file.native()).second) return;
        Result& r = _results[file.native()];
        r.state = Result::State::Done;
        r.readable = true;
        r.text = std::move(text);
        r.json = std::move(json);
    }

    void Reset() {
        {
            std::unique_lock lock(_mutex);
            // Set under the mutex, so the worker cannot miss it between testing its condition and
            // going to sleep. The lock must be gone before the join, because the worker needs it
            // to see the flag.
            _stop = true;
            _wake.notify_one();
        }
        if (_worker.joinable()) _worker.join();
        std::unique_lock lock(_mutex);
        _stop = false;
        _queue.clear();
        _results.clear();
        _asked.clear();
        _follow = nullptr;
    }

private:
    void Queue(std::filesystem::path file) {
        if (!_asked.insert(file.native()).second) return;
        // Creates the entry in state Queued, which is how Take and Finish learn of the file before
        // the worker reaches it.
        _results[file.native()];
        _queue.push_back(std::move(file));
    }

    void Run() {
        std::unique_lock lock(_mutex);
        for (;;) {
            _wake.wait(lock, [&] { return _stop || !_queue.empty(); });
            if (_stop) return;
            const std::filesystem::path file = std::move(_queue.front());
            _queue.pop_front();
            _results[file.native()].state = Result::State::Parsing;
            // A copy, because Start may replace `_follow` while the lock is released.
            const JsonPrefetch::Follow follow = _follow;
            lock.unlock();
            Result r = Parse(file);
            std::vector<std::filesystem::path> more;
            if (follow && r.readable && !r.error) {
                try {
                    more = follow(r.json);
                } catch (const std::exception&) {
                    more.clear(); // what it names is then read by its reader alone
                }
            }
            lock.lock();
            r.state = Result::State::Done;
            _results[file.native()] = std::move(r);
            // Queued under the same lock that marks the parent Done, so Finish cannot wake in
            // between and miss the follow-up files.
            for (auto& m : more) Queue(std::move(m));
            _ready.notify_all();
        }
    }

    // Touches no shared members, so it can run unlocked. A parse failure is stored instead of
    // thrown, to be raised later on the thread that calls Take.
    static Result Parse(const std::filesystem::path& file) {
        Result r;
        std::ifstream in(file, std::ios::binary);
        if (!in) return r;
        std::ostringstream text;
        text << in.rdbuf();
        if (in.bad()) return r;
        r.readable = true;
        r.text = text.str();
        try {
            r.json = JsonLimits::Parse(r.text);
        } catch (...) {
            r.error = std::current_exception();
        }
        return r;
    }

    std::mutex _mutex;
    std::condition_variable _wake, _ready;
    std::thread _worker;
    bool _stop = false;
    std::deque<std::filesystem::path> _queue;
    std::map<std::string, Result> _results;
    // Paths count as spelled: "a/b.json" and "a/./b.json" are two files here.
    std::set<std::string> _asked;
    JsonPrefetch::Follow _follow;
};

Prefetcher& Instance() {
    static Prefetcher prefetcher;
    return prefetcher;
}

} // namespace

void JsonPrefetch::Start(std::vector<std::filesystem::path> files, Follow follow) {
    Instance().Start(std::move(files), std::move(follow));
}

std::optional<nlohmann::json> JsonPrefetch::Take(const std::filesystem::path& file, const std::string& text) {
    return Instance().Take(file, text);
}

void JsonPrefetch::Keep(const std::filesystem::path& file, std::string text, nlohmann::json json) {
    Instance().Keep(file, std::move(text), std::move(json));
}

void JsonPrefetch::Finish() { Instance().Finish(); }

void JsonPrefetch::Reset() { Instance().Reset(); }

} // namespace Engine
