/*
 * Registers a Google Test environment that creates the program's QApplication before the first
 * test runs and deletes it after the last one.
 */
#include <gtest/gtest.h>

#include <QApplication>

namespace {

// One application object for every test of the program.
class ApplicationEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Static because QApplication keeps references to argc and argv for as long as it lives.
        static int argc = 1;
        static char name[] = "velorinComposerHostTest";
        static char *argv[] = {name, nullptr};
        application = new QApplication(argc, argv);
    }
    void TearDown() override { delete application; }

private:
    QApplication *application = nullptr;
};

// Google Test owns the environment from here on; the initialiser registers it before main runs the
// tests.
const ::testing::Environment *const environment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

} // namespace
