#include "services/log_manager.h"

#include "engine/engine.h"
#include "keys/keys.h"
#include "services/common_usage.h"

namespace game {

namespace {

// Every value leaves with this mark, so a value is never confused with a bare number.
std::string Suffixed(const std::string& value) {
    return value + "_";
}

void Send(const engine::Engine* engine, const std::string& name, const LogManager::Dict& params) {
    if (auto* analytics = engine ? engine->platform.analytics : nullptr)
        analytics->SendEvent(name, params);
}

}  // namespace

bool LogManager::hasInit(const engine::Engine* engine) {
    // The readiness answer is written by the service's own thread; reading the key (not
    // a shared variable) is how it reaches us. Only a settled answer is kept.
    if (hasInitNum == -1) hasInitNum = keys::GetInt(engine, keys::kIsLogEnable, -1);
    return hasInitNum == 1;
}

bool LogManager::PassesGate(const engine::Engine* engine) {
    return hasInit(engine) && !CommonUsage::isDeveloper(engine);
}

void LogManager::LogEvent(const engine::Engine* engine, const std::string& name,
                          const std::string& paraName, int32_t paraValue) {
    if (!PassesGate(engine)) return;
    Send(engine, name, {{paraName, Suffixed(std::to_string(paraValue))}});
}

void LogManager::LogEvent(const engine::Engine* engine, const std::string& name, const Dict& dic) {
    if (!PassesGate(engine)) return;
    Dict params;
    params.reserve(dic.size());
    for (const auto& [key, value] : dic) params.emplace_back(key, Suffixed(value));
    Send(engine, name, params);
}

void LogManager::ResetForTests() {
    hasInitNum = -1;
    CommonUsage::isD = -1;
}

}  // namespace game
