/*
 * Runs a program to its end and returns what it wrote to its two output streams. They go to files
 * in a temporary folder instead of pipes, so the child cannot block on a full pipe while the
 * parent waits.
 */
#include "image/process.h"

#include "image/files.h"

#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string read_text(const std::filesystem::path& file) {
    const bytes contents = read_file(file);
    return {contents.begin(), contents.end()};
}

} // namespace

process_result run_process(std::vector<std::string> command, const std::filesystem::path& folder) {
    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (std::string& word : command) {
        // These point into `command`, which must stay unchanged until the spawn.
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    const temporary_folder capture;
    const std::filesystem::path output = capture / "output";
    const std::filesystem::path errors = capture / "errors";
    constexpr int CREATE = O_WRONLY | O_CREAT;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), CREATE, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), CREATE, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t child = 0;
    // Looks the name up in PATH, and returns its error instead of setting errno.
    const int error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        throw file_error(command[0], std::string("cannot run: ") + std::strerror(error));
    }

    int status = 0;
    // A wait status of 0 means an exit code of 0; another code or a signal makes it nonzero.
    const bool succeeded = waitpid(child, &status, 0) == child && status == 0;
    return {succeeded, read_text(output), read_text(errors)};
}
