// Each crowd of Crowds.h against the server on 192.0.2.1: a signed-in client
// beside it gets every answer in time.
#include <gtest/gtest.h>

#include "Crowds.h"

namespace {

using crowds::Crowd;

class CrowdTest : public ::testing::TestWithParam<Crowd> {
  protected:
    static void SetUpTestSuite() {
        enterTestNetwork();
        crowds::raiseFileLimit();
    }
    void SetUp() override {
        if (!enterTestNetwork().empty()) GTEST_SKIP() << enterTestNetwork();
    }
    int servedOf(int p_nCount) {
        int nServed = 0;
        for (int i = 0; i < p_nCount; ++i) nServed += camera.served(i);
        return nServed;
    }

    crowds::Camera camera;
};

TEST_P(CrowdTest, ASignedInClientBesideItGetsEveryAnswer) {
    const Crowd& crowd = GetParam();
    const std::string strWhy = camera.start(crowd.tls);
    ASSERT_EQ(strWhy, "");
    ASSERT_EQ(servedOf(3), 3) << "unloaded";
    auto vecCrowd = camera.open(crowd);
    crowds::Trickle objTrickle(crowd, vecCrowd);
    EXPECT_EQ(servedOf(10), 10) << crowd.what;
}

INSTANTIATE_TEST_SUITE_P(Each, CrowdTest, ::testing::ValuesIn(crowds::all()),
                         [](const ::testing::TestParamInfo<Crowd>& p_info) {
                             std::string strName = p_info.param.what;
                             for (char& c : strName)
                                 if (!isalnum((unsigned char)c)) c = '_';
                             return strName;
                         });

}  // namespace
