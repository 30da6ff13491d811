// The style is parsed once per style text and the same model is shared by
// every reader until something may have built another.
#include "ModelFixture.h"
#include "StyleModel.h"

namespace {

using SharedStyleTest = ModelTest;

TEST_F(SharedStyleTest, OneModelPerStyleText) {
    sensorctl::SharedStyle objShared;
    const std::shared_ptr<const sensorctl::StyleModel> pFirst = objShared.of(*ctrl);
    ASSERT_FALSE(pFirst->params().empty());
    EXPECT_TRUE(objShared.why().empty()) << objShared.why();
    EXPECT_EQ(pFirst, objShared.of(*ctrl));

    // Asked again after a reset: the same text keeps the same model.
    ASSERT_TRUE(ctrl->resetParameters());
    objShared.forget();
    EXPECT_EQ(pFirst, objShared.of(*ctrl));
    EXPECT_FALSE(pFirst->tabs().empty());
    for (const sensorctl::StyleParam& stParam : pFirst->params())
        EXPECT_FALSE(stParam.current || stParam.factory) << "values live beside the model";
}

TEST_F(SharedStyleTest, ValuesAreReadBesideTheSharedModel) {
    ASSERT_EQ(0, ctrl->setParameters("(34,40)", true));
    sensorctl::SharedStyle objShared;
    const auto pStyle = objShared.of(*ctrl);
    const std::vector<sensorctl::StyleParam> vecParams = sensorctl::withValues(*pStyle, *ctrl);
    const sensorctl::StyleParam* pBrightness = nullptr;
    for (const sensorctl::StyleParam& stParam : vecParams)
        if (stParam.id == 34) pBrightness = &stParam;
    ASSERT_TRUE(pBrightness);
    EXPECT_EQ(40, pBrightness->current.value_or(-1));
    EXPECT_EQ(50, pBrightness->factory.value_or(-1));
    EXPECT_FALSE(pStyle->find(34)->current) << "the shared model is left as parsed";
}

}  // namespace
