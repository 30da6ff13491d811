// Fixture of the host stand-in suites: a temporary folder of the test's own
// and the test controls at their defaults.
#ifndef HOSTTEST_H
#define HOSTTEST_H

#include <gtest/gtest.h>
#include <stdlib.h>

#include <stdio.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "TestText.h"
#include "host_sim.h"

class HostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Faults are global to the process, so they are reset here and again in TearDown() to keep
        // one test's faults out of the next.
        host_sim::reset();
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // X's.
        char szTemplate[] = "/tmp/host-test-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(szTemplate));
        m_strDir = szTemplate;
    }
    void TearDown() override {
        host_sim::reset();
        // With an error code remove_all reports a failed removal here and does not throw out of
        // TearDown().
        std::error_code ec;
        std::filesystem::remove_all(m_strDir, ec);
    }

    std::string path(const std::string& p_strName) const { return m_strDir + "/" + p_strName; }
    bool exists(const std::string& p_strName) const {
        return std::filesystem::exists(path(p_strName));
    }
    void write(const std::string& p_strName, const std::string& p_strContent) const {
        std::ofstream out(path(p_strName), std::ios::binary | std::ios::trunc);
        out << p_strContent;
    }
    // A missing file also reads as "", so use exists() where the difference matters.
    std::string read(const std::string& p_strName) const {
        std::ifstream in(path(p_strName), std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    std::string m_strDir;
};

#endif
