// Two registers of one venue: two stores opened on one database file, two states, two
// controllers with their real save timers.
#include "tests/app/register/two_registers_scenario.h"

namespace {

class TwoRegistersTest : public KassaFixture {
protected:
    void SetUp() override
    {
        KassaFixture::SetUp();
        bind();
        secondStore = openStore();
        ASSERT_TRUE(secondStore);
        secondState = makeState(secondStore.get());
        bind(secondState.get());
    }

    void TearDown() override
    {
        first.reset();
        second.reset();
        secondState.reset();
        KassaFixture::TearDown();
    }

    std::unique_ptr<firestore::EmbeddedStore> secondStore;
    std::unique_ptr<AppState> secondState;
    std::unique_ptr<KassaController> first;
    std::unique_ptr<KassaController> second;
};

TEST_F(TwoRegistersTest, ALineAddedOnOneRegisterAppearsOnTheOtherWithinASecond)
{
    ASSERT_NE(state->deviceId, secondState->deviceId);
    first = std::make_unique<KassaController>(*state, false);
    second = std::make_unique<KassaController>(*secondState, false);
    playTwoRegisters(*first, *second, *secondState);
}

}  // namespace
