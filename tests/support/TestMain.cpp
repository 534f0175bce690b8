// The main of every test program: a HOME of its own so that nothing touches the user's files, the
// framework's message thread, and X errors that are no reason to end the run.
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    TestEnvironment environment;
    return RUN_ALL_TESTS();
}
