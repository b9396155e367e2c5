// Tests of the tray icon, the command line and the one-program-per-user socket,
// on the offscreen platform. Started as "app_tests --send FOLDER COMMAND" the
// binary only sends a command to a running program, so that a test can send
// as another user.

#include "SingleInstance.h"

#include <QApplication>
#include <cstring>
#include <gtest/gtest.h>

int main(int argc, char* argv[])
{
    if (argc == 4 && std::strcmp(argv[1], "--send") == 0)
        return kelvanor::SingleInstance(argv[2]).send(argv[3], 5000) ? 0 : 1;
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
