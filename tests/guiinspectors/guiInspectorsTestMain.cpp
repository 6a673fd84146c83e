// Runs the inspector tests with one application object for all of them.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
