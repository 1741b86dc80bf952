#pragma once
// Shared set-up of the script category service's tests: a service folder
// laid out as the host's, captured log lines, and a fresh singleton.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

#include "base/plugin/LuaCategory/LuaCategory.h"
#include "host/utils/LogCapture.h"
#include "host/utils/MySQLConf.h"
#include "tests/support/LuaCategoryAccess.h"
#include "tests/support/ServiceFolder.h"

namespace pqtest {

// The service's own script pieces that most tests need; `extra` is added at
// the end (later definitions win).
std::string categoryScript(const std::string& extra = std::string());

class LuaCategoryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    pqservice::LuaCategory& service() { return *pqservice::LuaCategory::instance(); }
    // Writes the service script and runs init with the test settings.
    void initWith(const std::string& script);
    // Runs Lua in the service's state (fails the test on an error).
    void runLua(const std::string& code);
    // A global of the service's state: a number (0 when not one), a text
    // ("" when not one).
    double globalNumber(const std::string& name);
    std::string globalText(const std::string& name);
    // calls[name] of the script's call counter.
    int calls(const std::string& name);
    void resetCalls() { runLua("calls = {}"); }
    // The captured messages of this test (without the address).
    std::vector<std::string> messages() const { return m_capture->messages(); }
    std::vector<utils::CapturedLog> lines() const { return m_capture->lines(); }
    void clearLog() { m_capture->clear(); }

    utils::CMySQLConf m_conf;
    std::unique_ptr<ServiceFolder> m_folder;
    std::unique_ptr<utils::CLogCapture> m_capture;
};

}  // namespace pqtest
