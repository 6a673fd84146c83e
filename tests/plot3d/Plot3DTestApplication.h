/*
 * Creates a QApplication before the tests run and deletes it after them.
 */
#pragma once

#include <gtest/gtest.h>

#include <QApplication>

// The one application object of a widget test program.
class Plot3DTestApplication : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // QApplication keeps references to argc and argv, so both must outlive SetUp.
        static int argc = 1;
        static char name[] = "plot3dtest";
        static char *argv[] = {name, nullptr};
        m_application = new QApplication(argc, argv);
    }

    void TearDown() override { delete m_application; }

private:
    QApplication *m_application = nullptr;
};
