// The test programs' start: the host first, as mdlhost's own main starts
// it, then the tests.
#include <gtest/gtest.h>

#include "app/mdlapp.h"

int main(int argc, char **argv)
{
    mdlhost_initialize();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
