/*
 * Gives each trace test its own working directory: SetUp enters it, relative file names resolve
 * there, and TearDown returns and deletes it.
 */
#ifndef VELORIN_TRACEDIRECTORY_H
#define VELORIN_TRACEDIRECTORY_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

// Runs each test in a fresh temporary working directory, where the
// optimizers write their trace files.
class TraceDirectory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "velorinOptimizerXXXXXX").string();
        // mkdtemp writes the generated name over the six X, so it needs a writable buffer.
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr) << pattern;
        directory = pattern;
        std::filesystem::current_path(directory);
    }

    void TearDown() override
    {
        // The directory is left first, so the process does not stay in a deleted one.
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(directory);
    }

    static std::string readFile(const std::string& name)
    {
        std::ifstream file(name);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::filesystem::path previous;
    std::filesystem::path directory;
};

#endif // VELORIN_TRACEDIRECTORY_H
