// Runs the tests inside a private session (see TestSession.h).

#include "TestSession.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const kelvanor::test::TestSession session;
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
