// Runs the tests with an application object named as the program and with
// settings kept in a temporary directory.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char **argv)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName("Velorin");
    QCoreApplication::setOrganizationName("ostrel");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
