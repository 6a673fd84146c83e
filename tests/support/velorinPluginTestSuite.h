#pragma once

#include <jnxPluginManager.h>

#include <gtest/gtest.h>

// Tests that run compositions with the plug-ins of the build's plug-in
// directory (VELORIN_PLUGIN_DIR, defined by the test target): loaded once for
// the suite, unloaded after it.
class velorinPluginTestSuite : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        jnxPluginManager::instance()->setPath(VELORIN_PLUGIN_DIR);
        jnxPluginManager::instance()->initialize();
    }
    static void TearDownTestSuite() { jnxPluginManager::instance()->uninitialize(); }
};
