// The widget tests share one application object, created before the first test.
#include <gtest/gtest.h>

#include <QApplication>

namespace {
class guiViewsTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "guiViewsTest";
        static char *argv[] = {name, nullptr};
        application = new QApplication(argc, argv);
    }
    void TearDown() override { delete application; }

private:
    QApplication *application = nullptr;
};

const auto *environment = ::testing::AddGlobalTestEnvironment(new guiViewsTestEnvironment);
} // namespace
