#include <gtest/gtest.h>

#include "platform/presenter.h"
#include "standard_input.h"

namespace {

TEST(HeadlessPresenter, StandardInputIsTheKeyboard) {
    struct Case {
        const char* input;
        bool typed;
        bool endOfInput;
        bool keyWaiting;
    };
    const Case cases[] = {
        {"nothing typed", false, false, false},
        {"a byte ready", true, false, true},
        {"at its end", false, true, true},
        {"a byte, then the end", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        PipedStandardInput input;
        if (c.typed) input.type("x");
        if (c.endOfInput) input.closeWriter();
        auto presenter = pc::openHeadlessPresenter();
        EXPECT_EQ(presenter->keyWaiting(), c.keyWaiting);
        EXPECT_EQ(presenter->keyWaiting(), c.keyWaiting) << "the test took the key";
    }
}

}  // namespace
