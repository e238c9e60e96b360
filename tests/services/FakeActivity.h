#pragma once
// A stand-in for the phone's activity: records every command and query the
// bridge sends, answers queries from a table, and fails the methods a test
// names.

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/platform/NativeBridge.h"
#include "services/KyxSDKInterfaceAndroid.h"

namespace ServicesTests {

class FakeActivity : public Engine::NativeBridge {
public:
    struct Command {
        int number;
        std::string message;
        float timeScale; // the game's time scale when it arrived
        bool operator==(const Command& o) const { return number == o.number && message == o.message; }
    };

    std::vector<Command> commands;
    std::vector<std::string> queries;
    // Everything in arrival order: "command 5", "query getVideoFlag".
    std::vector<std::string>* journal = nullptr;
    std::map<std::string, Value> answers;
    std::set<std::string> failing;

    Value Call(const std::string& method, const std::vector<Argument>& arguments) override {
        if (failing.count(method)) throw std::runtime_error("native failure in " + method);
        if (method == KyxSDK::KyxSDKInterfaceAndroid::CommandMethod) {
            if (arguments.size() != 2) throw std::runtime_error("a command takes two arguments");
            const int number = std::get<int32_t>(arguments[0]);
            commands.push_back({number, std::get<std::string>(arguments[1]), Engine::Time::timeScale()});
            if (journal) journal->push_back("command " + std::to_string(number));
            return {};
        }
        queries.push_back(method);
        if (journal) journal->push_back("query " + method);
        const auto it = answers.find(method);
        if (it == answers.end()) throw std::runtime_error("no method " + method);
        return it->second;
    }
};

} // namespace ServicesTests
