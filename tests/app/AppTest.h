// Fixture: a fresh, not yet laid out device root for each test, and the program run on it.
#ifndef APPTEST_H
#define APPTEST_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppRun.h"
#include "DeviceRoot.h"

class AppTest : public ::testing::Test {
  protected:
    // Runs sensorctl --root <the root> with the arguments.
    AppResult run(std::vector<std::string> p_vecArgs, const std::string& p_strInput = "") {
        p_vecArgs.insert(p_vecArgs.begin(), {"--root", root()});
        return runApp(p_vecArgs, p_strInput);
    }
    // Runs each command with -c, in one process.
    AppResult commands(const std::vector<std::string>& p_vecCommands,
                       std::vector<std::string> p_vecArgs = {}) {
        for (const std::string& strCmd : p_vecCommands) {
            p_vecArgs.push_back("-c");
            p_vecArgs.push_back(strCmd);
        }
        return run(p_vecArgs);
    }
    std::string root() const { return m_objBase.dir() + "/cam"; }
    // A folder beside the root, for the test's own files.
    std::string base() const { return m_objBase.dir(); }
    std::string file(const std::string& p_strRel) const { return root() + "/" + p_strRel; }

  private:
    DeviceRoot m_objBase;
};

#endif
