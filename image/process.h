#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct process_result {
    bool succeeded;
    std::string output;
    std::string errors;
};

// Runs a program in `folder` and waits for it. No shell is involved: an argument is only a text.
process_result run_process(std::vector<std::string> command, const std::filesystem::path& folder);
